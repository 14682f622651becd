// Dialog units to pixels, and where a dialog goes on the screen.
#pragma once

#include "platform/api/shell.h"
#include "platform/device/screen.h"

namespace device::shell {

// The rows between the navigation bar and the menu bar.
constexpr RECT WorkArea{0, NavigationBarHeight, ScreenWidth, MenuBarTop};

// A template rectangle in pixels: x px = du * baseX / 4, y px = du * baseY / 8,
// each of position and size in whole pixels (the fraction dropped).
RECT dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY);

// The dialog's screen rectangle: DS_CENTER centres it on the work area,
// otherwise its position counts from the work area's top-left corner. One
// taller or wider than the work area overlaps the bars evenly (the odd pixel
// on the top or left) and stays on the screen.
RECT placeDialog(const DLGTEMPLATE& dialog, int baseX, int baseY);
RECT centreInWorkArea(int width, int height);

}  // namespace device::shell
