#include "platform/api/gapi.h"

#include <cstring>
#include <vector>

#include "platform/device/core/windows_state.h"
#include "platform/device/screen.h"
#include "platform/device/test_hooks.h"

namespace {

struct FrameBuffer {
    bool open = false;
    bool suspended = false;
    HWND owner = nullptr;  // the window GXOpenDisplay was given
    void* overridePixelZero = nullptr;
    GXDisplayProperties overrideProperties{};
    // Between GXBeginDraw and GXEndDraw while a window lies above the owner:
    // the drawing goes to the shadow, and only the owner's visible part of
    // it reaches the screen.
    bool drawingToShadow = false;
    std::vector<RECT> visibleParts;
    device::Screen shadow;
};

FrameBuffer& frameBuffer()
{
    static FrameBuffer state;
    return state;
}

constexpr GXDisplayProperties ScreenProperties = {
    device::ScreenWidth, device::ScreenHeight, 2, device::ScreenStride, 16, kfDirect565};

// True when a shown window above the owner covers part of it; `visible`
// then holds the parts of the owner still seen.
bool ownerCovered(HWND owner, std::vector<RECT>& visible)
{
    RECT whole;
    if (owner == nullptr || !device::clientRectOnScreen(owner, &whole)) {
        return false;
    }
    visible = device::visibleClientRegion(owner);
    if (visible.size() != 1) {
        return true;
    }
    const RECT& part = visible.front();
    return part.left != whole.left || part.top != whole.top || part.right != whole.right ||
           part.bottom != whole.bottom;
}

void copyVisibleParts(const FrameBuffer& state)
{
    device::Screen& target = device::screen();
    for (const RECT& part : state.visibleParts) {
        const auto bytes = static_cast<std::size_t>(part.right - part.left) * sizeof(std::uint16_t);
        for (LONG row = part.top; row < part.bottom; ++row) {
            std::memcpy(&target.pixels[row][part.left], &state.shadow.pixels[row][part.left],
                        bytes);
        }
    }
}

}  // namespace

namespace device {

void setFrameBufferOverride(void* pixelZero, const GXDisplayProperties* properties)
{
    FrameBuffer& state = frameBuffer();
    state.overridePixelZero = properties ? pixelZero : nullptr;
    if (state.overridePixelZero) state.overrideProperties = *properties;
}

}  // namespace device

int GXOpenDisplay(HWND window, DWORD /*flags*/)
{
    frameBuffer().open = true;
    frameBuffer().owner = window;
    return 1;
}

int GXCloseDisplay()
{
    frameBuffer().open = false;
    frameBuffer().suspended = false;
    frameBuffer().owner = nullptr;
    frameBuffer().drawingToShadow = false;
    return 1;
}

// Suspending is not counted: one GXResume ends any number of GXSuspend.
// What is drawn never covers a window above the owner (a popup menu, a
// message box, a dialog): with one there, the drawing goes to a copy of the
// screen and only the owner's visible part of it is shown. With none, the
// address is the screen's itself.
void* GXBeginDraw()
{
    FrameBuffer& state = frameBuffer();
    if (!state.open || state.suspended) return nullptr;
    if (state.overridePixelZero) return state.overridePixelZero;
    state.drawingToShadow = ownerCovered(state.owner, state.visibleParts);
    if (!state.drawingToShadow) return &device::screen().pixels[0][0];
    std::memcpy(state.shadow.pixels, device::screen().pixels, sizeof state.shadow.pixels);
    return &state.shadow.pixels[0][0];
}

int GXEndDraw()
{
    FrameBuffer& state = frameBuffer();
    if (state.drawingToShadow) {
        copyVisibleParts(state);
        state.drawingToShadow = false;
    }
    device::touchScreen();
    return 1;
}

GXDisplayProperties GXGetDisplayProperties()
{
    const FrameBuffer& state = frameBuffer();
    return state.overridePixelZero ? state.overrideProperties : ScreenProperties;
}

int GXSuspend()
{
    frameBuffer().suspended = true;
    return 1;
}

int GXResume()
{
    frameBuffer().suspended = false;
    return 1;
}
