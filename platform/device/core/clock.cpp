// Time and the device C library's random generator.
#include "platform/api/clock.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/host.h"

namespace {

std::uint32_t randomState = 1;  // the C library starts as if seeded with 1

}  // namespace

DWORD GetTickCount() { return device::host().now(); }

void Sleep(DWORD milliseconds)
{
    device::Host& host = device::host();
    const DWORD start = host.now();
    device::pumpHost();
    for (DWORD elapsed = host.now() - start; elapsed < milliseconds; elapsed = host.now() - start) {
        host.idle(milliseconds - elapsed);
        device::pumpHost();
    }
}

namespace crt {

int rand()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { randomState = seed; }

}  // namespace crt
