#include "store/contest_entry.h"

#include <cstdint>
#include <cstring>

#include "game/game_state.h"
#include "platform/api/replays.h"
#include "store/replay.h"
#include "store/top_ten.h"

namespace {

// Stored name bytes (Latin-1, up to the first zero) as UTF-8.
std::string entryName(const BYTE* entry)
{
    std::string name;
    for (int i = 0; i < TopTenNameLength && entry[i] != 0; ++i) {
        const BYTE c = entry[i];
        if (c < 0x80) {
            name += static_cast<char>(c);
        } else {
            name += static_cast<char>(0xC0 | (c >> 6));
            name += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return name;
}

// The file of the level's first place, when it was kept for that entry.
std::vector<BYTE> keptReplay(int tableLevel, const BYTE* entry)
{
    std::vector<BYTE> bytes;
    const std::string file = std::to_string(tableLevel) + "-0.orbr";
    Replay replay;
    replay::Kept kept;
    std::string problem;
    if (!replays::readFile(file.c_str(), bytes) ||
        !replay::decode(bytes.data(), bytes.size(), replay, kept, problem) ||
        kept.kind != replay::Kept::TopTenEntry || kept.level != tableLevel ||
        std::memcmp(kept.entry, entry, TopTenEntrySize) != 0) {
        return {};
    }
    return bytes;
}

}  // namespace

ContestEntry currentContestEntry()
{
    ContestEntry best;
    best.level = level < TopTenLevels ? level : TopTenLevels - 1;
    const TopTenTable& table = topTenTables[best.level];
    best.score = topTenScore(table, 0);
    contest::encode(static_cast<std::uint8_t>(best.level), best.score, best.code);
    if (best.score != 0) {
        best.name = entryName(table.bytes);
        best.replay = keptReplay(best.level, table.bytes);
    }
    return best;
}
