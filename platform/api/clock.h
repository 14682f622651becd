// Time and the device's random generator.
#pragma once

#include "platform/api/types.h"

// Milliseconds since the device started; virtual on the headless host.
DWORD GetTickCount();
// Lets the host pump input and show the screen while the time passes.
void Sleep(DWORD milliseconds);
// Today's local date as the decimal number YYYYMMDD (20270104); fixed on
// the headless host, whose clock is virtual.
DWORD localDate();

// The device C library's generator: state = state * 214013 + 2531011,
// result (state >> 16) & 0x7FFF. The game calls these, never the host's rand.
namespace crt {
int rand();
void srand(unsigned int seed);
}  // namespace crt
