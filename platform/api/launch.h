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

// A daily challenge from the contest server: its number (0: none), its UTC
// day (days since 1970), and the game it plays.
struct Challenge {
    DWORD id = 0;
    DWORD day = 0;
    BYTE gameType = 1;  // 1..4
    BYTE level = 0;     // 0..2
    DWORD seed = 0;
};
// The challenge the run was started to play while its game has not begun
// (id 0 when none); the next new game the player starts is its game.
const Challenge& waitingChallenge();
// Taking it clears it.
Challenge takeChallenge();
// The challenge's game has ended: its replay file, handed to the host that
// started the run (the page sends it to the contest server).
void challengeEnded(const std::vector<BYTE>& replay);

}  // namespace launch
