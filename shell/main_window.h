// The program's frame: start-up, the main window and its procedure, shutdown.
#pragma once

#include "platform/api/device.h"

bool initInstance(HINSTANCE instance, int showCommand);
void registerMainClass(HINSTANCE instance, LPCWSTR className);
HWND createMenuBar(HWND window);
LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
