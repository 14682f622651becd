/*
 * Defines the shell's handles and clears them for a new run; clearing frees nothing, so the
 * objects must be gone already.
 */
#include "shell/shell_state.h"

HINSTANCE appInstance;
HWND mainWindow;
HWND menuBar;
SHACTIVATEINFO shellActivateInfo;
HBITMAP titleBitmap;

void resetShellGlobals()
{
    appInstance = nullptr;
    mainWindow = nullptr;
    menuBar = nullptr;
    shellActivateInfo = SHACTIVATEINFO{};
    titleBitmap = nullptr;
}
