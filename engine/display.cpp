#include "engine/display.h"

#include <algorithm>
#include <cstring>

#include "engine/scene.h"

Display* openDisplay(Display* target, HWND window, BYTE captureKeys)
{
    target->window = window;
    GXOpenDisplay(window, GX_FULLSCREEN);
    target->props = GXGetDisplayProperties();
    target->keysCaptured = captureKeys;
    if (captureKeys != 0) {
        ::captureKeys(target);
    }
    return target;
}

void closeDisplay(Display* target)
{
    GXCloseDisplay();
    if (target->keysCaptured != 0) {
        releaseKeys(target);
    }
}

void captureKeys(Display* target)
{
    HMODULE library = LoadLibraryW(L"coredll.dll");
    auto unregisterFunc1 =
        reinterpret_cast<UnregisterFunc1Proc>(GetProcAddressW(library, L"UnregisterFunc1"));
    for (UINT key = FirstHardwareKey; key <= LastHardwareKey; ++key) {
        // Without the function the system keeps the key; registering still works.
        if (unregisterFunc1 != nullptr) {
            unregisterFunc1(MOD_WIN, key);
        }
        RegisterHotKey(target->window, static_cast<int>(key), MOD_WIN, key);
    }
    FreeLibrary(library);
}

void releaseKeys(Display* target)
{
    for (UINT key = FirstHardwareKey; key <= LastHardwareKey; ++key) {
        UnregisterHotKey(target->window, static_cast<int>(key));
    }
}

void presentDirty(const Scene* source)
{
    auto* screen = static_cast<BYTE*>(GXBeginDraw());
    if (screen == nullptr) {
        return;
    }
    // Only what lies in the back buffer, whatever a caller stored in dirtyRect.
    const RECT& asked = source->dirtyRect;
    const RECT dirty = {std::max<LONG>(asked.left, 0), std::max<LONG>(asked.top, 0),
                        std::min<LONG>(asked.right, source->width),
                        std::min<LONG>(asked.bottom, source->height)};
    const std::ptrdiff_t xPitch = source->display->props.cbxPitch;
    const std::ptrdiff_t yPitch = source->display->props.cbyPitch;
    BYTE* destinationRow = screen + (dirty.left + source->originX) * xPitch +
                           (dirty.top + source->originY) * yPitch;
    const BYTE* sourceRow = reinterpret_cast<const BYTE*>(source->pixels) +
                            dirty.top * static_cast<std::ptrdiff_t>(source->stride) +
                            std::ptrdiff_t{2} * dirty.left;
    const LONG width = dirty.right - dirty.left;
    for (LONG row = dirty.top; row < dirty.bottom; ++row) {
        BYTE* destination = destinationRow;
        const BYTE* pixel = sourceRow;
        for (LONG column = 0; column < width; ++column) {
            std::memcpy(destination, pixel, sizeof(WORD));
            destination += xPitch;
            pixel += sizeof(WORD);
        }
        destinationRow += yPitch;
        sourceRow += source->stride;
    }
    GXEndDraw();
}
