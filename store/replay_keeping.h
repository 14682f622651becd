// The replays kept beside the saved state: the game in progress's, written
// with each save of the record, and each top-ten entry's, paired with its
// entry by the entry's own bytes (store/replay.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/replay_log.h"
#include "platform/api/types.h"
#include "store/replay.h"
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

// The replay file of the last finished game of a daily challenge, which
// orbshift-contest-submit --daily sends.
constexpr const char* ChallengeReplayName = "daily.orbr";
// At a game's end: a daily challenge's game keeps its replay as
// ChallengeReplayName; any other game leaves that file alone.
void keepChallengeReplay();

// insertTopTenEntry, then every entry of the current level takes its
// replay to its new place, the new one the current game's; the one that
// dropped out is set aside (L-N.unpaired). Files move by renames only, so
// that a kill at any step keeps every replay under some name.
void insertTopTenEntryWithReplay(HWND dialog);

// At start-up, for each level: a file that is damaged is set aside
// (L-P.damaged), a whole one moves to the place of the entry it was kept
// for, and one that no entry matches is set aside; the unpaired files go
// once every entry of the level has its replay.
void tidyTopTenReplays();

// A top-ten file as read: its bytes, the entry it was kept for, and its
// name in the replays folder (empty for a file not there yet).
struct EntryReplay {
    std::vector<BYTE> bytes;
    replay_format::Kept kept;
    std::string name;
};

// The level's files that are whole: its places' (a damaged one set aside as
// L-P.damaged) and its unpaired ones.
std::vector<EntryReplay> readLevelReplays(int tableLevel);
// Once the record holds the table: each entry takes its replay from the
// level's files and `more` (files not in the folder yet, an import's), the
// one at its place first, else the folder's own before `more`'s; as a start
// does, by renames, the level's files no entry matches set aside.
void placeTopTenReplays(int tableLevel, const TopTenTable& table, std::vector<EntryReplay> more);
// The entry's file at its place keeps that entry.
bool replayAtPlace(int tableLevel, const TopTenTable& table, int place);
