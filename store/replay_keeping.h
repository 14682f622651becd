// The replays kept beside the saved state: the game in progress's, written
// with each save of the record, and each top-ten entry's, paired with its
// entry by the entry's own bytes (store/replay.h).
#pragma once

#include <functional>

#include "game/replay_log.h"
#include "platform/api/types.h"
#include "store/top_ten.h"

// The replay of the loaded record's game, when the kept one belongs to it;
// empty otherwise (none was kept, or it is damaged or of another game).
Replay savedGameReplay();

// A save of the record (`record` is what `write` writes, true when it is
// written): the game in progress's replay is written with it in one step,
// a record without a game takes it away once it is written, and a record
// that keeps the loaded game leaves its replay as it is.
void keepSavedGameReplay(const BYTE* record, const std::function<bool()>& write);

// At start-up, once the record is read: the replay a write cut short left
// pending takes its place when it is the record's game's, else it goes.
void settleSavedGameReplay();

// insertTopTenEntry, then every entry of the current level keeps its replay
// at its new place, the new one the current game's, and the one that
// dropped out loses its own.
void insertTopTenEntryWithReplay(HWND dialog);

// At start-up: a file that is damaged is set aside (L-P.damaged), one whose
// entry is not at its place any more is removed; every entry stays.
void tidyTopTenReplays();
