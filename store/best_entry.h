// A level's best result as the saved state keeps it, for the programs that
// read the store from outside the game (the contest's submit tool, the
// verifier): its entry, its name in UTF-8, and the replay kept for it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/types.h"
#include "store/top_ten.h"

struct BestEntry {
    int level = 0;
    DWORD score = 0;  // 0 when the level has no result yet
    BYTE entry[TopTenEntrySize] = {};
    std::string name;  // UTF-8
};

// Place 0 of the level's table (0..LevelCount-1) in a saved record's bytes.
BestEntry bestEntry(const BYTE* record, int level);

// A top-ten entry's name (Latin-1 bytes up to the first zero) in UTF-8.
std::string entryName(const BYTE* entry);

// The file in the store's "replays" folder that keeps the replay of the
// level's best entry.
std::string bestEntryReplayFile(int level);

// Whether the bytes are a whole replay kept for that entry (its level and
// its 20 bytes).
bool isReplayOf(const BYTE* bytes, std::size_t size, const BestEntry& best);
