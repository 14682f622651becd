// What the main window does with the player's input and its own messages:
// the title screen's buttons, taps on the board, the menu commands.
#pragma once

#include "platform/api/types.h"

LRESULT handleCommand(HWND window, WPARAM wParam, LPARAM lParam);
void handleInitMenuPopup();
void handleTap(SHORT x, SHORT y);
void handleNewGame(DWORD seed);
void handleShowTitle();

// Resumes the game of the loaded record or, when it holds none (or the
// player leaves it for a waiting daily challenge), posts MSG_NEW_GAME to
// `window`.
void resumeOrStartNewGame(HWND window);

// The title's button regions, client coordinates, bounds included.
bool insideDemoButton(int x, int y);
bool insidePlayButton(int x, int y);
