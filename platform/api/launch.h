// What the program was started with besides the store: a replay to watch, a
// seed to share.
#pragma once

#include <vector>

#include "platform/api/types.h"

namespace launch {

// The replay the program was started to show (--replay), null when none:
// such a run has no store.
const std::vector<BYTE>* replayToWatch();
// The seed the next new game takes in place of the tick count (--seed), 0
// when none; taking it clears it.
DWORD takeSharedSeed();

}  // namespace launch
