// The program's entry point, called by the host once the device is ready.
#pragma once

#include "platform/api/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
