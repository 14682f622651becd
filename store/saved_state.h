// The saved-state record: options, top-ten tables and the game in progress in
// one 768-byte registry value, read once at start-up and written at shutdown.
#pragma once

#include "platform/api/types.h"

namespace record {
// Byte offsets of the fields; multi-byte fields are little-endian.
constexpr int Size = 768;
constexpr int Score = 0;
constexpr int RoundAttempts = 4;
constexpr int AttemptsLeft = 5;
constexpr int NextSideColours = 6;
constexpr int SideColours = 10;
constexpr int Cells = 14;
constexpr int GameSize = 135;  // bytes 0..134: the game fields above
constexpr int GameType = 135;
constexpr int Level = 136;
constexpr int Sound = 137;
constexpr int Autorun = 138;
constexpr int Reserved = 139;
constexpr int ReservedSize = 26;
constexpr int Tables = 168;
constexpr int TablesSize = 600;

constexpr BYTE EmptyCell = 6;
constexpr BYTE Absent = 7;  // a launcher or board array that did not exist
}  // namespace record

// The bytes read at start-up; unchanged for the rest of the run.
extern BYTE loadedRecord[record::Size];

// The saved state's globals as at program start: the record, the top-ten
// tables and the contest code all zero.
void resetStoreGlobals();

void loadState();
void saveState();

// Corrects option bytes of a record from disk to the nearest settled values,
// so that the level can index the tables and the game type names a game.
BYTE settledGameType(BYTE type);
BYTE settledLevel(BYTE value);
