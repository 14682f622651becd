// The game's modal dialogs and the pattern they share.
#pragma once

#include "game/application.h"
#include "platform/api/device.h"

// confirmLosingGame is in game/application.h.

// Runs dialog template `id` modally over the main window; returns when it has closed.
void runDialog(WORD id, DLGPROC procedure);
// The shell's part of WM_INITDIALOG: the "ok" button, the input panel down.
void initDialog(HWND dialog);
// Ends the dialog with IDOK and asks the main window to repaint what it covered.
void closeDialog(HWND dialog);

BOOL aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL rulesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL supportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The game-over flow: the game is noted as ended and the state written, then
// the game-over dialog runs, and the name dialog when the score enters the
// top ten. openGameOverDialog (game/application.h) runs it for the rules.
void runGameOverDialog();
// The game-over flow's dialogs and the "Top 10" dialog.
BOOL gameOverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL enterNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL topTenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
