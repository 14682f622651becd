// Host input turned into window messages: taps for the window under the
// stylus, keys for the focus window, the host's Close for the main window.
#pragma once

#include "platform/device/host.h"

namespace device {

void routeInput(const InputEvent& event);
// Whether a Suspend came since the last call: the main window is then sent
// WM_ENDSESSION, where the program saves as at its close.
bool takeSuspendRequest();
// The modifier keys (MOD_* bits) of the input message taken last.
void setCurrentKeyState(unsigned keyState);
unsigned currentKeyState();
// Keys reach the main window: nothing holds the capture (an open popup
// menu) and no dialog has the focus.
bool mainWindowTakesKeys();
void resetInput();

}  // namespace device
