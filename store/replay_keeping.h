// The replays kept beside the saved state: the game in progress's, written
// with each save of the record, and each top-ten entry's, paired with its
// entry by the entry's own bytes (store/replay.h).
#pragma once

#include <vector>

#include "game/replay_log.h"
#include "platform/api/types.h"
#include "store/replay.h"
#include "store/top_ten.h"

// The replay of the loaded record's game, when the kept one belongs to it;
// empty otherwise (none was kept, or it is damaged or of another game).
Replay savedGameReplay();

// With a save of the record (`record` is what is written): the game in
// progress's replay goes with it, a record without a game takes it away,
// and a record that keeps the loaded game leaves its replay as it is.
void keepSavedGameReplay(const BYTE* record);

// insertTopTenEntry, then every entry of the current level keeps its replay
// at its new place, the new one the current game's, and the one that
// dropped out loses its own.
void insertTopTenEntryWithReplay(HWND dialog);

// At start-up: a file that is damaged is set aside (L-P.damaged), one whose
// entry is not at its place any more is removed; every entry stays.
void tidyTopTenReplays();

// A top-ten file as read: its bytes, the entry it was kept for, and the
// place it was read from (-1 for one that is not a file of this store).
struct EntryReplay {
    std::vector<BYTE> bytes;
    replay_format::Kept kept;
    int place = -1;
};

// The level's files that are whole; a damaged one is set aside.
std::vector<EntryReplay> readLevelReplays(int tableLevel);
// Gives each entry of the level's table a file of `files` that keeps it (the
// last such file wins) and takes the file away from a place that has none.
// With `write` false nothing is written: the answer only says whether
// anything would change.
bool placeTopTenReplays(int tableLevel, const TopTenTable& table,
                        const std::vector<EntryReplay>& files, bool write);
