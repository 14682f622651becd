/*
 * Takes a level's first place out of a saved record and tells whether a replay file belongs to it.
 * A file belongs when it decodes whole and carries the same level and entry bytes.
 */
#include "store/best_entry.h"

#include <cstring>

#include "codings/utf8.h"
#include "store/bytes.h"
#include "store/replay.h"
#include "store/saved_state.h"

BestEntry bestEntry(const BYTE* record, int level)
{
    BestEntry best;
    best.level = level;
    // Place 0 opens its table, so level 2 starts two table sizes past record::Tables. The caller
    // must pass a valid level and a whole record.
    std::memcpy(best.entry, record + record::Tables + level * TopTenTableSize, TopTenEntrySize);
    best.score = getU32(best.entry + TopTenNameSize);
    best.name = entryName(best.entry);
    return best;
}

std::string entryName(const BYTE* entry)
{
    std::u32string name;
    // A name that fills the field needs no zero after it. The byte 0xE9 becomes the two bytes 0xC3
    // 0xA9.
    for (int i = 0; i < TopTenNameLength && entry[i] != 0; ++i) {
        name += static_cast<char32_t>(entry[i]);  // Latin-1 bytes are their code points
    }
    return codings::encodeUtf8(name);
}

std::string bestEntryReplayFile(int level) { return std::to_string(level) + "-0.orbr"; }

bool isReplayOf(const BYTE* bytes, std::size_t size, const BestEntry& best)
{
    Replay replay;
    replay_format::Kept kept;
    std::string problem;
    return replay_format::decode(bytes, size, replay, kept, problem) &&
           kept.kind == replay_format::Kept::TopTenEntry && kept.level == best.level &&
           std::memcmp(kept.entry, best.entry, TopTenEntrySize) == 0;
}
