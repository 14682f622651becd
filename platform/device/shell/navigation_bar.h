// The navigation bar over the top rows: the foreground window's title and,
// for the main window and dialogs that asked for it, the "ok" button.
#pragma once

#include "platform/api/windows.h"

namespace device::shell {

constexpr const WCHAR* NavigationBarClass = L"NavigationBar";

void createNavigationBar();
HWND navigationBar();
// Redraws the title and the "ok" button for the foreground window.
void refreshNavigationBar();
// The window whose title the bar shows: a dialog without a caption shows
// its owner's, a menu bar or popup its owner's.
HWND titleWindow(HWND foreground);
// The window "ok" sends WM_COMMAND IDOK to; null while it is not shown.
HWND okTarget();

}  // namespace device::shell
