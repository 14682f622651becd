// Time and the device's random generator.
#pragma once

#include "platform/api/types.h"

// Milliseconds since the device started; virtual on the headless host.
DWORD GetTickCount();
// Lets the host pump input and show the screen while the time passes.
void Sleep(DWORD milliseconds);

// The device C library's generator: state = state * 214013 + 2531011,
// result (state >> 16) & 0x7FFF. The game calls these, never the host's rand.
namespace crt {
int rand();
void srand(unsigned int seed);
}  // namespace crt
