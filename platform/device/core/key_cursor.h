// The input side of the keyboard cursor (platform/device/key_cursor.h).
#pragma once

#include "platform/api/types.h"

namespace device {

// A key pressed while the main window takes the keys. True when the cursor
// used it; `tap` is then set when Enter or Space taps the screen point.
bool keyCursorKey(int key, unsigned modifiers, bool& tap, POINT& point);
// The cursor goes to target `target` of now, shown, and `point` is where
// Enter taps it; false for a target that is not there.
bool keyCursorTarget(int target, POINT& point);
// The stylus moved or went down at the screen point: the cursor hides, and
// a press is where it shows next.
void keyCursorPointer(POINT point, bool pressed);
// Between two looks at the host's input: the shown cursor rests on the
// program's targets of now, and the trace gets a line when what the host
// draws of it changed meanwhile (it moved with the screen, or a dialog or
// menu took the keys, or gave them back).
void followKeyCursor();
void resetKeyCursor();

}  // namespace device
