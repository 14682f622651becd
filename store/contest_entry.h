// What the contest takes of the running game: the best result of the level
// the game is set to, its code, the name it was entered with and the replay
// the store kept for it. The page's "Submit best result" asks the program
// for it, so that nothing outside the store reads the saved state's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/api/types.h"
#include "store/contest_code.h"

struct ContestEntry {
    int level = 0;    // 0..2
    DWORD score = 0;  // 0 when the level has no result yet
    char code[contest::CodeLength + 1] = {};
    std::string name;          // UTF-8
    std::vector<BYTE> replay;  // empty when none was kept for the entry
};

// From the top-ten tables as the game holds them and the store's replays
// (none on a run without a store).
ContestEntry currentContestEntry();
