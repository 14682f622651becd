// The main window's private messages, all posted to mainWindow.
#pragma once

#include "platform/api/windows.h"

// wParam: the random seed; 0 takes the tick count.
constexpr UINT MSG_NEW_GAME = WM_APP;
constexpr UINT MSG_SHOW_TITLE = WM_APP + 1;
// wParam: the launcher index 0..43.
constexpr UINT MSG_DEMO_MOVE = WM_APP + 2;
