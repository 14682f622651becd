// What the program was started with besides the store: a replay to watch, a
// seed to share, a daily challenge to play.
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

// A daily challenge of the contest (--daily): its number and UTC day (days
// since 1970), and the board it plays.
struct Challenge {
    DWORD id = 0;
    DWORD day = 0;
    BYTE gameType = 1;
    BYTE level = 0;
    DWORD seed = 0;
};
// The challenge the next new game plays, id 0 when none; taking it clears it.
Challenge takeChallenge();

}  // namespace launch
