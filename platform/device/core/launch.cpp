/*
 * Keeps the start options that setLaunch copies in, for the program to collect later. The seed and
 * the challenge are handed out once, each take leaving an empty value behind, while the replay can
 * be read again as long as watching is set.
 */
#include "platform/device/core/launch.h"

#include "platform/api/launch.h"

namespace device {

namespace {

std::vector<BYTE> watched;
bool watching = false;
DWORD sharedSeed = 0;
launch::Challenge challenge;

}  // namespace

void setLaunch(const LaunchOptions& launch)
{
    watched = launch.replayToWatch;
    watching = launch.watching;
    sharedSeed = launch.sharedSeed;
    challenge = launch.challenge;
}

}  // namespace device

namespace launch {

const std::vector<BYTE>* replayToWatch() { return device::watching ? &device::watched : nullptr; }

DWORD takeSharedSeed()
{
    const DWORD seed = device::sharedSeed;
    device::sharedSeed = 0;
    return seed;
}

Challenge takeChallenge()
{
    const Challenge taken = device::challenge;
    device::challenge = {};
    return taken;
}

}  // namespace launch
