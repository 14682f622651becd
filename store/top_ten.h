// The ten best results of each level, the game-over flow that enters a
// result, the "Top 10" dialog and its contest code.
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

void insertTopTenEntry(HWND dialog);
void fillTopTenDialog(HWND dialog);
void makeContestCode();

BOOL gameOverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL enterNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL topTenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
