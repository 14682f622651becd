// While a dialog or message box runs, the other top-level windows take no
// taps: its owner, the menu bars and the dialogs beneath it are disabled.
// The navigation bar stays enabled for its "ok".
#pragma once

#include "platform/api/windows.h"

namespace device::shell {

void beginModal(HWND window, HWND owner);
// Enables what beginModal disabled and brings the owner to the front again.
void endModal(HWND window, HWND owner);

}  // namespace device::shell
