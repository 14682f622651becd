/*
 * Opens and closes the GX display, optionally takes over the hardware keys, and copies the changed
 * part of a scene's back buffer to the panel. openDisplay stores the panel's properties, and
 * presentDirty later reads the pitches from them through the scene's display, so the display must
 * be opened before anything is presented. keysCaptured carries the choice made at opening through
 * to closeDisplay.
 */
#include "engine/display.h"

#include <algorithm>
#include <cstring>

#include "engine/rows.h"
#include "engine/scene.h"

Display* openDisplay(Display* target, HWND window, BYTE captureKeys)
{
    // Set before captureKeys runs, which registers the hot keys for this window.
    target->window = window;
    GXOpenDisplay(window, GX_FULLSCREEN);
    target->props = GXGetDisplayProperties();
    target->keysCaptured = captureKeys;
    // The parameter hides the function of the same name, hence the :: on the call.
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
        // The key code is also the hot key's id, which lets releaseKeys unregister by the same
        // number.
        RegisterHotKey(target->window, static_cast<int>(key), MOD_WIN, key);
    }
    // Freed only after the loop, as unregisterFunc1 points into the library.
    FreeLibrary(library);
}

void releaseKeys(Display* target)
{
    for (UINT key = FirstHardwareKey; key <= LastHardwareKey; ++key) {
        UnregisterHotKey(target->window, static_cast<int>(key));
    }
}

namespace {

// The rows of the back buffer's rectangle `area` to the panel at `panel`,
// its pixels `xPitch` and its rows `yPitch` bytes apart.
void copyToPanel(const Scene& source, const RECT& area, BYTE* panel, std::ptrdiff_t xPitch,
                 std::ptrdiff_t yPitch)
{
    // Stride counts bytes and a pixel takes two: with a stride of 480, row 3 and column 10 start
    // at byte 3 * 480 + 2 * 10 = 1460.
    const BYTE* sourceRow = reinterpret_cast<const BYTE*>(source.pixels) +
                            area.top * static_cast<std::ptrdiff_t>(source.stride) +
                            std::ptrdiff_t{2} * area.left;
    const LONG width = area.right - area.left;
    if (xPitch == std::ptrdiff_t{sizeof(WORD)}) {
        // Pixels side by side on the panel too: a row is one copy.
        rows::copy({panel, yPitch, sourceRow, static_cast<std::ptrdiff_t>(source.stride),
                    static_cast<std::size_t>(width) * sizeof(WORD), area.bottom - area.top});
        return;
    }
    // Pixels lie apart on the panel, so each is placed by itself. Pitches are signed: with xPitch
    // -640 and yPitch 2, each column steps back 640 bytes and each row moves on by 2.
    for (LONG row = area.top; row < area.bottom; ++row) {
        BYTE* destination = panel;
        const BYTE* pixel = sourceRow;
        for (LONG column = 0; column < width; ++column) {
            std::memcpy(destination, pixel, sizeof(WORD));
            destination += xPitch;
            pixel += sizeof(WORD);
        }
        panel += yPitch;
        sourceRow += source.stride;
    }
}

}  // namespace

void presentDirty(const Scene* source)
{
    auto* screen = static_cast<BYTE*>(GXBeginDraw());
    if (screen == nullptr) {
        // Drawing did not begin, so GXEndDraw is not called either.
        return;
    }
    // Only what lies in the back buffer, whatever a caller stored in dirtyRect.
    const RECT& asked = source->dirtyRect;
    // On a 240 x 265 scene, a rectangle from (-5, 10) to (250, 300) becomes (0, 10) to (240, 265).
    const RECT dirty = {std::max<LONG>(asked.left, 0), std::max<LONG>(asked.top, 0),
                        std::min<LONG>(asked.right, source->width),
                        std::min<LONG>(asked.bottom, source->height)};
    if (dirty.left < dirty.right && dirty.top < dirty.bottom) {
        // Clipping is in scene coordinates; the origin is added only for the panel address. With
        // originY 29, scene row 10 lands on panel row 39.
        const std::ptrdiff_t xPitch = source->display->props.cbxPitch;
        const std::ptrdiff_t yPitch = source->display->props.cbyPitch;
        copyToPanel(*source, dirty,
                    screen + (dirty.left + source->originX) * xPitch +
                        (dirty.top + source->originY) * yPitch,
                    xPitch, yPitch);
    }
    // Reached for an empty rectangle too, since a successful GXBeginDraw needs its matching end.
    GXEndDraw();
}
