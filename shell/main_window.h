// The program's frame: start-up, the main window and its procedure, shutdown.
#pragma once

#include "platform/api/device.h"

bool initInstance(HINSTANCE instance, int showCommand);
void registerMainClass(HINSTANCE instance, LPCWSTR className);
HWND createMenuBar(HWND window);
LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The engine's objects and the slot arrays for mainWindow, in start-up
// order (display, image bank with its blank frame, slot arrays, scene,
// catalogue); stopEngine releases them in shutdown order.
void startEngine();
void stopEngine();

// Every global of the program (engine, game, shell objects, saved state) as
// at program start. WinMain calls it first, so each run in a process starts
// as the first did.
void resetProgramGlobals();
