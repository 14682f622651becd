// The ten best results of each level, what the game-over, name and "Top 10"
// dialogs show of them and put in them, and the contest code.
#pragma once

#include <string_view>

#include "platform/api/types.h"
#include "store/names.h"

// One table a level (Novice, Expert, Master): ten entries of 20 bytes, best
// first; an entry is a name of up to 12 single-byte characters zero-filled to
// 16, then the score (u32, little-endian); score 0 marks an empty entry.
constexpr int TopTenLevels = LevelCount;
constexpr int TopTenPlaces = 10;
constexpr int TopTenEntrySize = 20;
constexpr int TopTenNameSize = 16;
constexpr int TopTenNameLength = 12;
constexpr int TopTenTableSize = TopTenPlaces * TopTenEntrySize;

struct TopTenTable {
    BYTE bytes[TopTenTableSize];
};

extern TopTenTable topTenTables[TopTenLevels];
// At most 12 characters and a terminator.
extern WCHAR contestCodeText[13];

void clearTopTenTables();
// The 600-byte block of the saved record, Novice first.
void readTopTenTables(const BYTE* from);
void writeTopTenTables(BYTE* to);
// Score of place 0..9 of a table.
DWORD topTenScore(const TopTenTable& table, int place);

// The ranking, over one table: a score enters when it beats the tenth place
// (so 0 never does).
bool scoreEntersTable(const TopTenTable& table, DWORD entryScore);
// Places an entering score below every entry of an equal or higher one; the
// tenth entry drops out. The name keeps its characters up to its first NUL,
// at most 12, each stored as its low byte (Latin-1); a name of none is stored
// as "Anonymous". False, the table unchanged, when the score does not enter.
bool placeTopTenEntry(TopTenTable& table, std::wstring_view name, DWORD entryScore);

// Whether the score beats the last place of the current level's table.
bool scoreEntersTopTen();
// The score into the game-over dialog.
void fillGameOverDialog(HWND dialog);
// The name typed in the name dialog and the score, into the current table.
void insertTopTenEntry(HWND dialog);
void fillTopTenDialog(HWND dialog);
void makeContestCode();
