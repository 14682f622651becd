// The shell's small pictures: radio buttons, check boxes, scroll arrows and
// the message box's information icon, drawn from data by our own code.
#pragma once

#include "platform/api/gdi.h"

namespace device::shell {

enum class Picture { RadioOff, RadioOn, CheckOff, CheckOn, ArrowUp, ArrowDown, Information };

SIZE pictureSize(Picture picture);
// Copies the picture to (x, y) through a DIB section; its transparent pixels
// take the background colour.
void drawPicture(HDC dc, Picture picture, int x, int y, COLORREF background);

}  // namespace device::shell
