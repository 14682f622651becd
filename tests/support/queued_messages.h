// The device's queue as a test sees it.
#pragma once

#include <vector>

#include "platform/api/windows.h"

namespace device {

// Takes every queued message, in the order GetMessageW would, without
// dispatching it.
std::vector<MSG> takeQueue();

}  // namespace device
