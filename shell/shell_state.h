// The application shell's objects, created at start-up and kept for the run.
// The engine defines the objects its free functions use by name (the game's
// scene, catalogue, statusLineFrame and frameDelayMs).
#pragma once

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "platform/api/device.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HWND menuBar;
extern SHACTIVATEINFO shellActivateInfo;
extern HBITMAP titleBitmap;
extern Display display;
extern ImageBank imageBank;

// These objects as at program start: every one null or zero.
void resetShellGlobals();
