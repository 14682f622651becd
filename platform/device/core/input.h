// Host input turned into window messages: taps for the window under the
// stylus, keys for the focus window, the host's Close for the main window.
#pragma once

#include "platform/device/host.h"

namespace device {

void routeInput(const InputEvent& event);
// The modifier keys (MOD_* bits) of the input message taken last.
void setCurrentKeyState(unsigned keyState);
unsigned currentKeyState();
void resetInput();

}  // namespace device
