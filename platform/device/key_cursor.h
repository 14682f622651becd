// The keyboard cursor: while the main window takes the keys, the arrow keys,
// Home and End walk the program's key targets, and Enter or Space taps the
// one the cursor rests on, as the stylus would. The host draws it over the
// device's picture; nothing of it is in the screen or reaches the program
// but the taps.
#pragma once

#include "platform/api/program.h"
#include "platform/device/screen.h"

namespace device {

// The program's targets; set by main before the device starts (null: none).
void setKeyTargets(KeyTargetsNow targets);

// How every host draws it: a frame of KeyCursorEdge screen pixels along the
// inside of its rectangle, in a yellow that stands out on the black board,
// the title's buttons and every gem.
constexpr int KeyCursorEdge = 2;
constexpr Rgb KeyCursorColour = {255, 216, 0};

// What the host draws: a frame along the inside of `rect`, screen pixels.
struct KeyCursor {
    bool shown = false;  // false while hidden or while the main window does not take the keys
    RECT rect{};
    int target = -1;  // the index of the program's target it rests on, for a reader
};
KeyCursor keyCursor();

// Writes a `cursor TARGET X Y` line (the target's index, its centre in
// screen pixels) whenever what the host draws of it changes: it shows, or
// moves by a key or with the program's screen; `cursor hidden` when it
// hides or the main window stops taking the keys. Off until asked for.
void traceKeyCursor(bool on);

}  // namespace device
