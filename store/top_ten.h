// The ten best results of each level, what the game-over, name and "Top 10"
// dialogs show of them and put in them, and the contest code.
#pragma once

#include "platform/api/types.h"

// One table a level (Novice, Expert, Master): ten entries of 20 bytes, best
// first; an entry is a name of up to 12 single-byte characters zero-filled to
// 16, then the score (u32, little-endian); score 0 marks an empty entry.
constexpr int TopTenLevels = 3;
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

// Whether the score beats the last place of the current level's table.
bool scoreEntersTopTen();
// The score into the game-over dialog.
void fillGameOverDialog(HWND dialog);
// The name typed in the name dialog and the score, into the current table.
void insertTopTenEntry(HWND dialog);
void fillTopTenDialog(HWND dialog);
void makeContestCode();
