// What the game rules need from the application around them: its windows,
// the scene shown in the main window, the question before a game is given
// up, the game-over dialog and the main window's private messages. The shell
// defines these; a test may link definitions of its own.
#pragma once

#include "platform/api/types.h"
#include "platform/api/windows.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HWND menuBar;

// The scene's back buffer at client (0, 3) of the main window,
// through a DC taken with GetDC and released right after.
void showScene();
// Clears client rows 0..11: above the scene and the top of the title picture.
void blackenTopStrip();

// Asks, over `owner`, before a game in progress is given up; true when the
// player answered OK.
bool confirmLosingGame(HWND owner);

// Runs the modal game-over dialog (resource 9000) over the main window and
// returns when it has closed. The dialog shows the score, takes a name for
// the top ten and posts MSG_NEW_GAME; it leaves the board as it is.
void openGameOverDialog();

// The main window's private messages, all posted to mainWindow.
// wParam: the random seed; 0 takes the tick count.
constexpr UINT MSG_NEW_GAME = WM_APP;
constexpr UINT MSG_SHOW_TITLE = WM_APP + 1;
// wParam: the launcher index 0..43.
constexpr UINT MSG_DEMO_MOVE = WM_APP + 2;
