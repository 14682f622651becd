/*
 * Gathers the contest's view of the current level from the top-ten tables in memory, then adds the
 * replay file if it still matches that entry. A level without a result gets a code but no name and
 * no replay.
 */
#include "store/contest_entry.h"

#include <cstdint>
#include <cstring>

#include "game/game_state.h"
#include "platform/api/replay_folder.h"
#include "store/best_entry.h"
#include "store/top_ten.h"

namespace {

// The file of the level's first place, when it was kept for that entry.
std::vector<BYTE> keptReplay(const BestEntry& best)
{
    // The file may be missing or belong to an entry since pushed from first place; both give an
    // empty vector, and the contest entry goes without a replay.
    std::vector<BYTE> bytes;
    if (!replay_folder::readFile(bestEntryReplayFile(best.level).c_str(), bytes) ||
        !isReplayOf(bytes.data(), bytes.size(), best)) {
        return {};
    }
    return bytes;
}

}  // namespace

ContestEntry currentContestEntry()
{
    ContestEntry contestEntry;
    // A level beyond the tables is taken as the last one, so the index below stays in range.
    contestEntry.level = level < TopTenLevels ? level : TopTenLevels - 1;
    const TopTenTable& table = topTenTables[contestEntry.level];
    contestEntry.score = topTenScore(table, 0);
    contest::encode(static_cast<std::uint8_t>(contestEntry.level), contestEntry.score,
                    contestEntry.code);
    if (contestEntry.score != 0) {
        BestEntry best;
        best.level = contestEntry.level;
        best.score = contestEntry.score;
        // The first place is at the start of the table's bytes, so no offset is needed.
        std::memcpy(best.entry, table.bytes, TopTenEntrySize);
        best.name = entryName(table.bytes);
        contestEntry.name = best.name;
        contestEntry.replay = keptReplay(best);
    }
    return contestEntry;
}
