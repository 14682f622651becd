#include "platform/device/core/launch.h"

#include "platform/api/replays.h"

namespace device {

namespace {

std::vector<BYTE> watched;
bool watching = false;
DWORD sharedSeed = 0;

}  // namespace

void setLaunch(const LaunchOptions& launch)
{
    watched = launch.replayToWatch;
    watching = launch.watching;
    sharedSeed = launch.sharedSeed;
}

}  // namespace device

namespace replays {

const std::vector<BYTE>* toWatch() { return device::watching ? &device::watched : nullptr; }

DWORD takeSharedSeed()
{
    const DWORD seed = device::sharedSeed;
    device::sharedSeed = 0;
    return seed;
}

}  // namespace replays
