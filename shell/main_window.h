// The program's frame: start-up, the main window and its procedure, shutdown.
#pragma once

#include "game/engine_setup.h"
#include "platform/api/device.h"

bool initInstance(HINSTANCE instance, int showCommand);
void registerMainClass(HINSTANCE instance, LPCWSTR className);
HWND createMenuBar(HWND window);
LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Every global of the program (engine, game, shell objects, saved state) as
// at program start. WinMain calls it first, so each run in a process starts
// as the first did.
void resetProgramGlobals();
