// What the program was started with besides the store: a replay to watch,
// a seed to share (platform/api/launch.h).
#pragma once

#include "platform/device/start.h"

namespace device {
void setLaunch(const LaunchOptions& launch);
}
