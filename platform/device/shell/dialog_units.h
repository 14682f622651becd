// Dialog units to pixels, and where a dialog goes on the screen.
#pragma once

#include "platform/api/shell.h"
#include "platform/device/screen.h"

namespace device::shell {

// The rows between the navigation bar and the menu bar.
constexpr RECT WorkArea{0, NavigationBarHeight, ScreenWidth, MenuBarTop};

// value * numerator / denominator, rounded to the nearest integer (halves
// away from zero), as the desktop system converts dialog units.
int mulDiv(int value, int numerator, int denominator);

// A template rectangle in pixels: x px = du * baseX / 4, y px = du * baseY / 8.
RECT dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY);

// The dialog's screen rectangle: DS_CENTER centres it in the work area,
// otherwise its position counts from the work area's top-left corner. It
// never starts above or left of the work area.
RECT placeDialog(const DLGTEMPLATE& dialog, int baseX, int baseY);
RECT centreInWorkArea(int width, int height);

}  // namespace device::shell
