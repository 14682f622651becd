// Time and the device C library's random generator.
#include "platform/api/clock.h"

#include <ctime>

#include "platform/device/core/message_queue.h"
#include "platform/device/host.h"

namespace {

// Gives the program its clock, its date and its random numbers: ticks come from the host, the date
// from local time, and one generator state is shared by rand and srand.
std::uint32_t randomState = 1;  // the C library starts as if seeded with 1

}  // namespace

DWORD GetTickCount() { return device::host().now(); }

DWORD localDate() { return device::host().today(); }

std::uint32_t device::Host::today()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);  // NOLINT(concurrency-mt-unsafe): one thread
    if (local == nullptr) {
        return 0;
    }
    constexpr int YearsFrom = 1900;
    constexpr int Hundred = 100;
    // 5 March 2024 has tm_year 124 and tm_mon 2, which gives 20240305.
    return static_cast<std::uint32_t>(
        ((local->tm_year + YearsFrom) * Hundred + local->tm_mon + 1) * Hundred + local->tm_mday);
}

void Sleep(DWORD milliseconds)
{
    device::Host& host = device::host();
    const DWORD start = host.now();
    device::pumpHost();
    // The unsigned difference stays right when the tick count wraps past zero. Even a zero wait
    // has pumped the host once by now.
    for (DWORD elapsed = host.now() - start; elapsed < milliseconds; elapsed = host.now() - start) {
        host.idle(milliseconds - elapsed);
        device::pumpHost();
    }
}

namespace crt {

int rand()
{
    randomState = randomState * 214013u + 2531011u;
    // From state 1 the first result is 41.
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { randomState = seed; }

}  // namespace crt
