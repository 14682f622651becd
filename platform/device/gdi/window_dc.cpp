#include <utility>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/windows.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/gdi/objects.h"
#include "platform/device/screen.h"

using namespace device::gdi;

namespace {

constexpr RECT ScreenRect = {0, 0, device::ScreenWidth, device::ScreenHeight};

// The window's DC, clipped to what of it shows when it is taken.
HDC windowDc(HWND window)
{
    RECT client;
    if (!device::clientRectOnScreen(window, &client)) return nullptr;
    std::vector<RECT> clip;
    for (const RECT& part : device::visibleClientRegion(window)) {
        RECT onScreen;
        if (IntersectRect(&onScreen, &part, &ScreenRect)) clip.push_back(onScreen);
    }
    return createDc(DcKind::Window, {client.left, client.top}, std::move(clip));
}

}  // namespace

// The screen DC draws anywhere on the screen, over every window.
HDC GetDC(HWND window)
{
    if (!window) return createDc(DcKind::Screen, {0, 0}, {ScreenRect});
    return windowDc(window);
}

int ReleaseDC(HWND /*window*/, HDC dc)
{
    DeviceContext* context = findDc(dc);
    if (!context || context->kind == DcKind::Memory) return 0;
    destroyDc(context);
    return 1;
}

// Painting takes care of a repaint that is still queued for the window, as
// InvalidateRect queues at most one, and erases the background when the
// invalidation asked for it (fErase: the window did not erase it).
HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    HDC dc = windowDc(window);
    if (dc) device::removeQueuedMessage(window, WM_PAINT);
    if (!dc || !paint) return dc;
    *paint = {};
    paint->hdc = dc;
    GetClientRect(window, &paint->rcPaint);
    if (device::takeEraseRequest(window)) {
        paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}
