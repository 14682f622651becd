// The saved-state record: options, top-ten tables and the game in progress in
// one 768-byte registry value, read once at start-up and written at shutdown
// and whenever progress is worth keeping.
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

// The registry value that holds the record: HKEY_LOCAL_MACHINE's key
// StoreKey, value StoreValue.
constexpr const WCHAR* StoreKey = L"Media settings";
constexpr const WCHAR* StoreValue = L"Screen";

constexpr BYTE EmptyCell = 6;
constexpr BYTE Absent = 7;  // a launcher or board array that did not exist
}  // namespace record

// The bytes read at start-up; unchanged for the rest of the run.
extern BYTE loadedRecord[record::Size];

// The saved state's globals as at program start: the record, the top-ten
// tables and the contest code all zero.
void resetStoreGlobals();

void loadState();
// The record as the store holds it, without a change to the program's
// state; false, `read` as it was, when the store holds none.
bool readStoredRecord(BYTE* read);
// At exit (and when the host may end the program without one): the record
// saveProgress writes.
void saveState();

// The record with the game in progress, or the loaded game when none is; a
// player's game which has ended is written as no game (game bytes zero: the
// next PLAY starts anew, and Continue cannot play it on). Also written
// between exits, so that a crash or a kill loses little.
void saveProgress();
// After a player's move: saveProgress when 30 s or more have passed since
// the state was last read or written.
void saveProgressAfterMove();
constexpr DWORD ProgressIntervalMs = 30000;
// The game on the board has ended (the game-over dialog opens) or a new
// one takes its place.
void noteGameEnded();
void noteGameStarted();
bool gameHasEnded();

// The parts of a save: the game in progress into a record's game fields,
// or the loaded record whole when none is; the options and tables into the
// record, then the record to the store.
void putKeptGame(BYTE* to);
// The game on the board into a record's game fields.
void putGameOnBoard(BYTE* to);
void writeRecord(BYTE* buffer);
// The options and tables as they are now into a record.
void putOptionsAndTables(BYTE* to);
// The record to the store as it is, with its game's replay
// (keepSavedGameReplay).
void storeRecord(const BYTE* buffer);

// Corrects option bytes of a record from disk to the nearest settled values,
// so that the level can index the tables and the game type names a game.
BYTE settledGameType(BYTE type);
BYTE settledLevel(BYTE value);
