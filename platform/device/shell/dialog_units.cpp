/*
 * Turns a dialog template into a screen rectangle: placeDialog scales it to pixels, then centres
 * that size or offsets its position into the work area.
 */
#include "platform/device/shell/dialog_units.h"

#include <algorithm>

namespace device::shell {

namespace {

// Half the room left, rounded down also when the room is negative.
int halfRoom(int room) { return room >= 0 ? room / 2 : -((1 - room) / 2); }

}  // namespace

RECT dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY)
{
    int left = x * baseX / 4;
    int top = y * baseY / 8;
    // The size is scaled apart from the position, so it does not vary with it: with baseX 6, x 1
    // and width 1 give left 1 and right 2, where scaling the far edge would give 3.
    return RECT{left, top, left + width * baseX / 4, top + height * baseY / 8};
}

RECT centreInWorkArea(int width, int height)
{
    int left = std::max(0, WorkArea.left + halfRoom(WorkArea.right - WorkArea.left - width));
    int top = std::max(0, WorkArea.top + halfRoom(WorkArea.bottom - WorkArea.top - height));
    return RECT{left, top, left + width, top + height};
}

RECT placeDialog(const DLGTEMPLATE& dialog, int baseX, int baseY)
{
    RECT size = dialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, baseX, baseY);
    int width = std::max(0, static_cast<int>(size.right - size.left));
    int height = std::max(0, static_cast<int>(size.bottom - size.top));
    if (dialog.style & DS_CENTER) {
        return centreInWorkArea(width, height);
    }
    // A negative template position is raised to the work area's corner.
    int left = std::max(WorkArea.left, WorkArea.left + size.left);
    int top = std::max(WorkArea.top, WorkArea.top + size.top);
    return RECT{left, top, left + width, top + height};
}

}  // namespace device::shell
