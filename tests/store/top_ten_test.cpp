// The ranking rules over one table, without a dialog or a game.
#include "store/top_ten.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/bytes.h"

namespace {

// Runs a list of cases through scoreEntersTable and placeTopTenEntry and compares the table they
// leave with the expected one. tableOf packs entries into the table's bytes and entriesOf unpacks
// them, so that a case can be written as names and scores. The question whether a score enters is
// asked first, because placing the entry changes the table it is judged against.
struct Entry {
    std::string name;
    DWORD score;

    bool operator==(const Entry& other) const { return name == other.name && score == other.score; }
};

// GoogleTest finds this by argument lookup and prints entries through it when a comparison fails.
void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name << ' ' << entry.score; }

TopTenTable tableOf(const std::vector<Entry>& entries)
{
    // Zeroed first, so that unused places and the bytes after a short name are zero, as entriesOf
    // expects. The copy below is not bounded: a name must fit in TopTenNameSize.
    TopTenTable table{};
    for (std::size_t place = 0; place < entries.size(); ++place) {
        BYTE* entry = table.bytes + place * TopTenEntrySize;
        std::memcpy(entry, entries[place].name.data(), entries[place].name.size());
        putU32(entry + TopTenNameSize, entries[place].score);
    }
    return table;
}

// The entries up to the first empty one; an empty place must be all zeros.
std::vector<Entry> entriesOf(const TopTenTable& table)
{
    std::vector<Entry> entries;
    int place = 0;
    // A score of 0 marks the first empty place, so the walk ends there or after the last place.
    for (; place < TopTenPlaces && topTenScore(table, place) != 0; ++place) {
        const char* name = reinterpret_cast<const char*>(table.bytes + place * TopTenEntrySize);
        // strnlen stops at the field's end, so a name that fills it without a NUL is not read into
        // the score.
        entries.push_back(
            {std::string(name, strnlen(name, TopTenNameSize)), topTenScore(table, place)});
    }
    // Starts at the place where the walk stopped: after two entries, at byte 2 * TopTenEntrySize.
    // Stray bytes left behind the last entry fail here.
    for (int byte = place * TopTenEntrySize; byte < TopTenTableSize; ++byte) {
        EXPECT_EQ(table.bytes[byte], 0) << "byte " << byte << " of an empty place";
    }
    return entries;
}

// Ten entries scoring 1000, 900, ... 100, named P0 to P9.
std::vector<Entry> fullTable()
{
    std::vector<Entry> entries;
    for (DWORD place = 0; place < TopTenPlaces; ++place) {
        // The lowest score is 100, not 0, so all the places count as taken.
        entries.push_back({"P" + std::to_string(place), 1000 - 100 * place});
    }
    return entries;
}

std::vector<Entry> fullTableWith(int place, const Entry& entry)
{
    std::vector<Entry> entries = fullTable();
    // Entries from `place` on move down one and the last falls off: Mid at place 5 lands between
    // P4 with 600 and P5 with 500, and P9 is gone.
    entries.insert(entries.begin() + place, entry);
    entries.pop_back();
    return entries;
}

// `enters` is expected from both functions; where it is false, `after` equals `before`, since a
// refused score must leave the table untouched.
struct RankingCase {
    const char* what;
    std::vector<Entry> before;
    std::wstring name;
    DWORD score;
    bool enters;
    std::vector<Entry> after;
};

TEST(TopTenRanking, PlacesAScoreByTheRules)
{
    const RankingCase cases[] = {
        {"an empty table takes the first score to the top", {}, L"Alice", 7, true, {{"Alice", 7}}},
        {"score zero never enters", {}, L"Alice", 0, false, {}},
        {"a higher score goes above",
         {{"Bob", 500}},
         L"Alice",
         501,
         true,
         {{"Alice", 501}, {"Bob", 500}}},
        {"an equal score goes below",
         {{"Bob", 500}},
         L"Alice",
         500,
         true,
         {{"Bob", 500}, {"Alice", 500}}},
        {"a score between goes below its equals and above the lower",
         {{"Ann", 900}, {"Bob", 500}, {"Cy", 100}},
         L"Dee",
         500,
         true,
         {{"Ann", 900}, {"Bob", 500}, {"Dee", 500}, {"Cy", 100}}},
        {"a full table drops its tenth", fullTable(), L"Mid", 550, true,
         fullTableWith(5, {"Mid", 550})},
        {"beating only the tenth takes its place", fullTable(), L"Last", 101, true,
         fullTableWith(9, {"Last", 101})},
        {"a score equal to the tenth does not enter", fullTable(), L"Last", 100, false,
         fullTable()},
        {"the widest score goes to the top", fullTable(), L"Wide", 4294967295u, true,
         fullTableWith(0, {"Wide", 4294967295u})},
        {"no name is stored as Anonymous", {}, L"", 7, true, {{"Anonymous", 7}}},
        {"a name keeps twelve characters, Latin-1 as bytes",
         {},
         L"Zo\u00e9 the Great Player",
         90,
         true,
         {{"Zo\xE9 the Grea", 90}}},
        {"a name ends at its first NUL", {}, std::wstring(L"Al\0ce", 5), 90, true, {{"Al", 90}}},
        {"a name of a NUL is no name", {}, std::wstring(L"\0x", 2), 90, true, {{"Anonymous", 90}}},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(c.what);
        TopTenTable table = tableOf(c.before);
        EXPECT_EQ(scoreEntersTable(table, c.score), c.enters);
        EXPECT_EQ(placeTopTenEntry(table, c.name, c.score), c.enters);
        EXPECT_EQ(entriesOf(table), c.after);
    }
}

}  // namespace
