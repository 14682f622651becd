#include "shell/shell_state.h"

HINSTANCE appInstance;
HWND mainWindow;
HWND menuBar;
SHACTIVATEINFO shellActivateInfo;
HBITMAP titleBitmap;
Display display;
ImageBank imageBank;
