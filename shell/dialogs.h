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

// While the Options or "Top 10" dialog is open, the options it has changed
// are in effect but not kept yet: a save made meanwhile (the window closed,
// or the host about to end the program) writes the options as they were when
// it opened, as leaving it without OK would leave them. Such a dialog holds
// them when it opens and releases them when it ends by its own way; none are
// held at program start.
void holdOptionsToKeep();
void releaseOptionsToKeep();
void saveStateAsKept();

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
