/*
 * Keeps the top-ten tables as raw record bytes, ranks new scores into them and fills the dialogs
 * that show them. The current level selects the table that the dialog functions work on, and the
 * current score is what they compare, insert or show. A typed name goes through the same ranking
 * routine as any other entry, which keeps each table sorted with the best first. The contest code
 * is made afresh from the best score whenever the "Top 10" dialog is filled.
 */
#include "store/top_ten.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "game/game_state.h"
#include "platform/api/device.h"
#include "resources/resource_ids.h"
#include "store/bytes.h"
#include "store/contest_code.h"

TopTenTable topTenTables[TopTenLevels];
WCHAR contestCodeText[13];

namespace {

constexpr const WCHAR* EmptyName = L"------------";
constexpr const BYTE AnonymousName[] = "Anonymous";

// `place` is not checked: it must be 0 to 9, or the pointer leaves the table.
BYTE* entryAt(TopTenTable& table, int place)
{
    return table.bytes + static_cast<std::size_t>(place) * TopTenEntrySize;
}

const BYTE* entryAt(const TopTenTable& table, int place)
{
    return table.bytes + static_cast<std::size_t>(place) * TopTenEntrySize;
}

// The table of the current level; `level` is kept within 0..2 by the saved
// state and by the "Top 10" dialog's cycling.
TopTenTable& currentTable()
{
    return topTenTables[level < TopTenLevels ? level : TopTenLevels - 1];
}

void swapEntries(BYTE* upper, BYTE* lower)
{
    BYTE kept[TopTenEntrySize];
    std::memcpy(kept, upper, TopTenEntrySize);
    std::memcpy(upper, lower, TopTenEntrySize);
    std::memcpy(lower, kept, TopTenEntrySize);
}

void setScoreText(HWND dialog, int control, DWORD value)
{
    // Room for the largest DWORD, 4294967295, which is ten digits and a terminator.
    WCHAR text[12];
    std::swprintf(text, 12, L"%lu", static_cast<unsigned long>(value));
    SetDlgItemTextW(dialog, control, text);
}

void setAsciiText(HWND dialog, int control, const char* text)
{
    WCHAR wide[16] = {};
    // Stops after 15 characters, so the last of the 16 stays zero and ends the text.
    for (int i = 0; i < 15 && text[i] != 0; ++i) {
        wide[i] = static_cast<WCHAR>(text[i]);
    }
    SetDlgItemTextW(dialog, control, wide);
}

void setNameText(HWND dialog, int control, const BYTE* entry)
{
    // Stored bytes are Latin-1 characters, which are also their code points.
    WCHAR name[TopTenNameLength + 1] = {};
    // A name of 12 characters fills its field with no zero among them, so the length bounds the
    // loop too; the thirteenth character of `name` stays zero.
    for (int i = 0; i < TopTenNameLength && entry[i] != 0; ++i) {
        name[i] = static_cast<WCHAR>(entry[i]);
    }
    SetDlgItemTextW(dialog, control, name);
}

}  // namespace

void clearTopTenTables() { std::memset(topTenTables, 0, sizeof topTenTables); }

// A table is its bytes alone, so the three lie end to end, Novice first, as
// in the record.
static_assert(sizeof(TopTenTable) == TopTenTableSize, "a table has no padding");

// `from` must hold 600 bytes, three tables of 200. The scores are not sorted or checked here.
void readTopTenTables(const BYTE* from) { std::memcpy(topTenTables, from, sizeof topTenTables); }

void writeTopTenTables(BYTE* to) { std::memcpy(to, topTenTables, sizeof topTenTables); }

DWORD topTenScore(const TopTenTable& table, int place)
{
    return getU32(entryAt(table, place) + TopTenNameSize);
}

bool scoreEntersTable(const TopTenTable& table, DWORD entryScore)
{
    // The tenth place has the lowest score of a sorted table, and 0 while it is empty, so this one
    // comparison is enough. An equal score does not enter.
    return entryScore > topTenScore(table, TopTenPlaces - 1);
}

bool placeTopTenEntry(TopTenTable& table, std::wstring_view name, DWORD entryScore)
{
    if (!scoreEntersTable(table, entryScore)) {
        return false;
    }
    BYTE* entry = entryAt(table, TopTenPlaces - 1);
    // The new entry overwrites the tenth. Clearing it first leaves no tail of a longer old name
    // behind a shorter new one.
    std::memset(entry, 0, TopTenEntrySize);
    putU32(entry + TopTenNameSize, entryScore);

    // Without a NUL, find gives the largest size_t and the minimum becomes 12; substr then stops
    // at the end of a shorter name.
    name = name.substr(0, std::min(name.find(L'\0'), std::size_t{TopTenNameLength}));
    if (name.empty()) {
        // Copied without its terminator; the bytes cleared above end it.
        std::memcpy(entry, AnonymousName, sizeof AnonymousName - 1);
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        entry[i] = static_cast<BYTE>(name[i] & 0xFF);
    }

    // Moves the entry up one place at a time while it is strictly better. In a table of 500, 400,
    // 300 and zeros, a new 400 starts at place 9, passes the zeros and the 300, and stops at place
    // 2, below the older 400.
    for (int place = TopTenPlaces - 1;
         place > 0 && topTenScore(table, place) > topTenScore(table, place - 1); --place) {
        swapEntries(entryAt(table, place - 1), entryAt(table, place));
    }
    return true;
}

// The dialog's step: the name as typed, into the current level's table.
void insertTopTenEntry(HWND dialog)
{
    WCHAR typed[TopTenNameLength + 1] = {};
    // EM_GETLINE expects the buffer's size in characters in its first element, and it writes no
    // terminator. The length therefore comes from the returned count.
    typed[0] = static_cast<WCHAR>(TopTenNameLength);
    const LRESULT count = SendDlgItemMessageW(dialog, IDC_PLAYER_NAME, EM_GETLINE, 0,
                                              reinterpret_cast<LPARAM>(typed));
    const std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    // With nothing typed the view is empty, and the entry is stored under the anonymous name.
    placeTopTenEntry(currentTable(),
                     std::wstring_view(typed, std::min(length, std::size_t{TopTenNameLength})),
                     score);
}

void makeContestCode()
{
    char code[contest::CodeLength + 1];
    // Place 0 holds the best score of the table; an empty table gives a code for score 0.
    contest::encode(level, topTenScore(currentTable(), 0), code);
    // Runs to CodeLength inclusive so that the terminator is copied as well.
    for (int i = 0; i <= contest::CodeLength; ++i) {
        contestCodeText[i] = static_cast<WCHAR>(code[i]);
    }
}

void fillTopTenDialog(HWND dialog)
{
    if (level < TopTenLevels) {
        setAsciiText(dialog, IDC_TOPTEN_LEVEL, LevelNames[level]);
    }
    // Has to come before the next line, which shows the text this call writes.
    makeContestCode();
    SetDlgItemTextW(dialog, IDC_TOPTEN_CODE, contestCodeText);
    const TopTenTable& table = currentTable();
    // The name and score controls are reached by adding the row to the first id, so each group
    // needs ten consecutive ids in the resources.
    for (int row = 0; row < TopTenPlaces; ++row) {
        const BYTE* entry = entryAt(table, row);
        if (topTenScore(table, row) == 0) {
            SetDlgItemTextW(dialog, IDC_TOPTEN_FIRST_NAME + row, EmptyName);
            SetDlgItemTextW(dialog, IDC_TOPTEN_FIRST_SCORE + row, L"0");
        } else {
            setNameText(dialog, IDC_TOPTEN_FIRST_NAME + row, entry);
            setScoreText(dialog, IDC_TOPTEN_FIRST_SCORE + row, topTenScore(table, row));
        }
    }
}

bool scoreEntersTopTen() { return scoreEntersTable(currentTable(), score); }

void fillGameOverDialog(HWND dialog) { setScoreText(dialog, IDC_GAME_OVER_SCORE, score); }
