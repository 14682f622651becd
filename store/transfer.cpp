/*
 * Packs the open store's record, statistics and replays into one checksummed block of bytes, and
 * merges such a block into another store. Whatever comes in passes through readProgress first,
 * which parses it into a Progress and refuses the whole file at the first problem. An import then
 * works on copies: it reloads the shared store globals, builds the merged record, tables and
 * statistics in memory, and returns early when it must refuse or has nothing to add. Only after
 * that come the writes, in order: the backup copy, the game's replay, the record, the table
 * replays, the statistics.
 */
#include "store/transfer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/api/replay_folder.h"
#include "platform/api/saved_files.h"
#include "store/byte_stream.h"
#include "store/bytes.h"
#include "store/replay.h"
#include "store/replay_keeping.h"
#include "store/saved_state.h"
#include "store/stats_keeping.h"
#include "store/top_ten.h"

namespace transfer {

namespace {

constexpr BYTE Magic[4] = {'O', 'R', 'B', 'S'};
// As a number this letter is 72, so the format can never use 72 as its version: readProgress would
// take the file for a store file.
constexpr BYTE StoreFileLetter = 'H';
constexpr std::size_t ChecksumSize = 4;
// exportProgress writes its count without consulting this limit, so the record, the statistics,
// the game's replay and one replay for each place of each table must fit in it together. Check
// that when adding levels, places or kinds.
constexpr unsigned MaxItems = 64;
constexpr unsigned MaxNameLength = 32;
constexpr const char* StoreFile = "registry";
constexpr std::size_t StoreFileLimit = std::size_t{16} << 20;
constexpr const char* GameReplayFile = "game.orbr";
// Why neither goes on when the store could not be read or written at the
// start (its line said so).
constexpr const char* InMemory = "this run keeps the saved state in memory (see the line above)";

// These values are written into files, so a kind in use keeps its number. ReplayItem, the largest,
// is also the upper bound readItem passes when it reads a kind.
enum ItemKind : BYTE {
    RecordItem = 1,
    StatsItem = 2,
    ReplayItem = 3,
};

using Entry = std::array<BYTE, TopTenEntrySize>;

// An import that finds nothing new also counts as imported; only the message tells the two apart.
struct ImportResult {
    bool imported = false;  // false: refused, nothing changed
    std::string message;
};

ImportResult mergeProgress(const std::vector<BYTE>& file);

// A progress file as read, every file in it whole.
struct Progress {
    // Filled whenever readProgress returns true, as it refuses a file without a record; hence no
    // flag here like the one for the statistics.
    BYTE record[record::Size] = {};
    bool hasStats = false;
    stats::Stats stats;
    std::vector<BYTE> gameReplay;                         // empty: none
    std::vector<EntryReplay> entryReplays[TopTenLevels];  // no names: not in the folder
};

// The name's length goes into a single byte and the reader takes at most MaxNameLength. A 100-byte
// replay named "game.orbr" takes 1 + 1 + 9 + 4 + 100 = 115 bytes.
void putItem(std::vector<BYTE>& out, ItemKind kind, const std::string& name, const BYTE* bytes,
             std::size_t size)
{
    bytestream::putByte(out, kind);
    bytestream::putByte(out, static_cast<unsigned>(name.size()));
    bytestream::putBytes(out, reinterpret_cast<const BYTE*>(name.data()), name.size());
    appendU32(out, static_cast<DWORD>(size));
    bytestream::putBytes(out, bytes, size);
}

// Both numbers count from 0: level 2, place 0 gives "2-0.orbr".
std::string placeName(int tableLevel, int place)
{
    return std::to_string(tableLevel) + "-" + std::to_string(place) + ".orbr";
}

// The level and place a replay item's name gives; false for another name.
bool placeOfName(const std::string& name, int& tableLevel, int& place)
{
    // Comparing with each name placeName can build, instead of parsing digits, leaves one spelling
    // per place: "02-0.orbr" is refused. The loops run on the output parameters themselves, so
    // after false both lie past their last valid index and must not be used.
    for (tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        for (place = 0; place < TopTenPlaces; ++place) {
            if (name == placeName(tableLevel, place)) {
                return true;
            }
        }
    }
    return false;
}

void readReplayItem(bytestream::Reader& in, const std::string& name, const BYTE* bytes,
                    std::size_t size, Progress& progress)
{
    Replay replay;
    replay_format::Kept kept;
    std::string problem;
    // Decoding only proves the replay whole and yields its kept data. The bytes themselves are
    // what goes into progress, so the replay is carried over unchanged.
    if (!replay_format::decode(bytes, size, replay, kept, problem)) {
        in.fail("its replay " + name + " is damaged (" + problem + ")");
        return;
    }
    int tableLevel = 0;
    int place = 0;
    // The name and the kind inside must agree, and a second game.orbr falls through to the refusal
    // because gameReplay is already filled. Likewise "1-3.orbr" is refused when the replay inside
    // was kept for level 2.
    if (name == GameReplayFile && kept.kind == replay_format::Kept::GameInProgress &&
        progress.gameReplay.empty()) {
        progress.gameReplay.assign(bytes, bytes + size);
    } else if (placeOfName(name, tableLevel, place) &&
               kept.kind == replay_format::Kept::TopTenEntry && kept.level == tableLevel) {
        EntryReplay file;
        file.bytes.assign(bytes, bytes + size);
        file.kept = kept;
        // The place in the name is dropped here. A merge can move an entry to another place, so
        // bringsReplays finds its replay by the entry's bytes.
        progress.entryReplays[tableLevel].push_back(std::move(file));
    } else {
        in.fail("it holds a replay that does not belong there (" + name + ")");
    }
}

void readItem(bytestream::Reader& in, Progress& progress, bool& hasRecord)
{
    const unsigned kind = in.byte(ReplayItem, "item kind");
    const unsigned nameLength = in.byte(MaxNameLength, "name length");
    const BYTE* nameBytes = in.take(nameLength);
    const DWORD size = in.dword();
    const BYTE* bytes = in.take(size);
    // One check covers the five reads above; nothing they returned is used before it.
    if (in.failed()) {
        return;
    }
    const std::string name(nameBytes, nameBytes + nameLength);
    // A second record, a record of another size or one with a name matches no branch and ends as
    // "bad item".
    if (kind == RecordItem && size == record::Size && !hasRecord && nameLength == 0) {
        std::memcpy(progress.record, bytes, record::Size);
        hasRecord = true;
    } else if (kind == StatsItem && !progress.hasStats && nameLength == 0) {
        std::string problem;
        if (!stats::decode(bytes, size, progress.stats, problem)) {
            in.fail("its statistics are damaged (" + problem + ")");
        }
        // Set after a failed decode too: readProgress then returns false and its callers drop
        // progress. After a good one it makes a second statistics item a "bad item".
        progress.hasStats = true;
    } else if (kind == ReplayItem) {
        readReplayItem(in, name, bytes, size, progress);
    } else {
        in.fail("bad item");
    }
}

bool readProgress(const std::vector<BYTE>& file, Progress& progress, std::string& problem)
{
    const BYTE* bytes = file.data();
    const std::size_t size = file.size();
    // The store file begins with the same letters ("ORBSHIFT-REGISTRY"):
    // its next one is no version.
    if (size < sizeof Magic || !std::equal(Magic, Magic + sizeof Magic, bytes) ||
        (size > sizeof Magic && bytes[sizeof Magic] == StoreFileLetter)) {
        problem = "it is not an Orbshift progress file";
        return false;
    }
    // At least one byte must lie between the letters and the checksum, or the version read next
    // would be a checksum byte. With 4 + 4 bytes of frame, 9 is the smallest size that goes on.
    if (size <= sizeof Magic + ChecksumSize) {
        problem = "it is truncated";
        return false;
    }
    const BYTE version = bytes[sizeof Magic];
    // Judged before the items and the checksum, since another version may lay those out
    // differently. With Version at 1, a 2 is reported as newer and a 0 as unknown.
    if (version != Version) {
        problem = version > Version
                      ? "it was made by a newer Orbshift (format " + std::to_string(version) + ")"
                      : "its format is unknown (" + std::to_string(version) + ")";
        return false;
    }
    // The reader gets the body without the checksum, so an item with too large a size cannot take
    // those last four bytes as its own.
    const std::size_t body = size - ChecksumSize;
    bytestream::Reader in(bytes, body);
    in.take(sizeof Magic + 1);
    const unsigned items = in.byte(MaxItems, "item count");
    bool hasRecord = false;
    for (unsigned i = 0; i < items && !in.failed(); ++i) {
        readItem(in, progress, hasRecord);
    }
    if (!in.failed() && !in.atEnd()) {
        in.fail("bytes after the end");
    }
    if (!in.failed() && bytestream::fnv1a(bytes, body) != getU32(bytes + body)) {
        in.fail("wrong checksum");
    }
    // A well-formed file with an item count of 0 is refused here.
    if (!in.failed() && !hasRecord) {
        in.fail("no saved record");
    }
    if (in.failed()) {
        const std::string& reason = in.problem();
        // Reasons such as "its statistics are damaged" already read as sentences and go out as
        // they are; "bad item" becomes "it is damaged (bad item)". A new reason should begin with
        // "it" only if it can stand alone.
        problem = reason.rfind("it", 0) == 0 ? reason : "it is damaged (" + reason + ")";
        return false;
    }
    return true;
}

Entry entryAt(const TopTenTable& table, int place)
{
    Entry entry;
    std::memcpy(entry.data(), table.bytes + static_cast<std::size_t>(place) * TopTenEntrySize,
                TopTenEntrySize);
    return entry;
}

// The best ten of both, each entry as often as the side that has it more
// often holds it; on equal scores the local entries first.
TopTenTable mergeTables(const TopTenTable& local, const TopTenTable& imported)
{
    std::vector<Entry> entries;
    std::vector<Entry> localEntries;
    for (int place = 0; place < TopTenPlaces; ++place) {
        // A score of 0 marks an empty place.
        if (topTenScore(local, place) != 0) {
            localEntries.push_back(entryAt(local, place));
        }
    }
    entries = localEntries;
    std::vector<Entry> importedSoFar;
    for (int place = 0; place < TopTenPlaces; ++place) {
        if (topTenScore(imported, place) == 0) {
            continue;
        }
        const Entry entry = entryAt(imported, place);
        importedSoFar.push_back(entry);
        // Counted against the local entries alone, not the growing result. If the local table
        // holds an entry once and the file twice, the first copy gives 1 > 1 and is skipped, the
        // second 2 > 1 and is added: two in all, not three. Importing the same file again
        // therefore adds nothing.
        if (std::count(importedSoFar.begin(), importedSoFar.end(), entry) >
            std::count(localEntries.begin(), localEntries.end(), entry)) {
            entries.push_back(entry);
        }
    }
    // The sort must be stable: local entries stand first in the list, so on a tie at the last
    // place the local one stays. The score follows the name in an entry's bytes.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return getU32(a.data() + TopTenNameSize) > getU32(b.data() + TopTenNameSize);
    });
    TopTenTable merged = {};
    // Entries beyond the last place are dropped; places left over stay zero and so read as empty.
    for (std::size_t place = 0; place < entries.size() && place < TopTenPlaces; ++place) {
        std::memcpy(merged.bytes + place * TopTenEntrySize, entries[place].data(), TopTenEntrySize);
    }
    return merged;
}

bool hasGame(const BYTE* from)
{
    return std::any_of(from, from + record::GameSize, [](BYTE b) { return b != 0; });
}

// Options are not looked at: a store in which only those were changed counts as empty, and an
// import may replace them with the file's.
bool isEmptyStore(const BYTE* from)
{
    return !hasGame(from) &&
           std::all_of(from + record::Tables, from + record::Tables + record::TablesSize,
                       [](BYTE b) { return b == 0; });
}

// The record as a save now would write it, the game as it was loaded.
void composeLocalRecord(BYTE* to)
{
    // The copy must come first, as the next call overwrites its options and tables with the
    // current ones.
    std::memcpy(to, loadedRecord, record::Size);
    putOptionsAndTables(to);
}

// Whether an entry of the table would take a replay of the file's that the
// folder does not hold at the entry's place.
bool bringsReplays(const Progress& progress, int tableLevel, const TopTenTable& table)
{
    for (int place = 0; place < TopTenPlaces; ++place) {
        // Empty places need no replay, and one already in the folder is not replaced. What remains
        // can make an import worthwhile even when the tables are equal, for instance after a
        // replay was lost from the folder.
        if (topTenScore(table, place) == 0 || replayAtPlace(tableLevel, table, place)) {
            continue;
        }
        for (const EntryReplay& file : progress.entryReplays[tableLevel]) {
            if (std::memcmp(file.kept.entry, table.bytes + place * TopTenEntrySize,
                            TopTenEntrySize) == 0) {
                return true;
            }
        }
    }
    return false;
}

TopTenTable tableOf(const BYTE* from, int tableLevel)
{
    TopTenTable table;
    std::memcpy(table.bytes, from + record::Tables + tableLevel * TopTenTableSize, TopTenTableSize);
    return table;
}

}  // namespace

bool exportProgress(std::vector<BYTE>& out, std::string& message)
{
    if (!savedfiles::readable()) {
        message = "cannot export: " + std::string(InMemory) + "; nothing was written";
        return false;
    }
    // What the store holds: the program's state is left as it is, so that
    // a running game (on the page) may export too.
    BYTE saved[record::Size] = {};
    readStoredRecord(saved);
    std::vector<std::pair<ItemKind, std::pair<std::string, std::vector<BYTE>>>> items;
    items.push_back({RecordItem, {"", std::vector<BYTE>(saved, saved + record::Size)}});
    std::vector<BYTE> bytes;
    stats::Stats counted;
    std::string problem;
    // Missing or damaged statistics are left out and the export goes on, because a reader would
    // refuse the whole file for one damaged item. The replays below are filtered for the same
    // reason.
    if (savedfiles::readFile(StatsFile, stats::MaxFileSize, bytes) &&
        stats::decode(bytes.data(), bytes.size(), counted, problem)) {
        items.push_back({StatsItem, {"", bytes}});
    }
    Replay replay;
    replay_format::Kept kept;
    if (replay_folder::readFile(GameReplayFile, bytes) &&
        replay_format::decode(bytes.data(), bytes.size(), replay, kept, problem) &&
        kept.kind == replay_format::Kept::GameInProgress) {
        items.push_back({ReplayItem, {GameReplayFile, bytes}});
    }
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        for (const EntryReplay& file : readLevelReplays(tableLevel)) {
            int fileLevel = 0;
            int place = 0;
            if (placeOfName(file.name, fileLevel, place)) {
                items.push_back({ReplayItem, {file.name, file.bytes}});
            }
        }
    }
    out.assign(Magic, Magic + sizeof Magic);
    bytestream::putByte(out, Version);
    // The count precedes the items, which is why they are all gathered before anything is written.
    bytestream::putByte(out, static_cast<unsigned>(items.size()));
    for (const auto& [kind, item] : items) {
        putItem(out, kind, item.first, item.second.data(), item.second.size());
    }
    // The checksum is computed before its own four bytes are appended, so it covers exactly what
    // readProgress calls the body.
    appendU32(out, bytestream::fnv1a(out.data(), out.size()));
    return true;
}

bool checkProgressFile(const std::vector<BYTE>& file, std::string& problem)
{
    Progress progress;
    return readProgress(file, progress, problem);
}

bool importProgress(const std::vector<BYTE>& file, std::string& message)
{
    const ImportResult result = mergeProgress(file);
    message = result.message;
    return result.imported;
}

namespace {

ImportResult mergeProgress(const std::vector<BYTE>& file)
{
    Progress progress;
    std::string problem;
    if (!readProgress(file, progress, problem)) {
        return {false, "cannot import: " + problem + "; nothing was changed"};
    }
    if (!savedfiles::readable()) {
        return {false, "cannot import: " + std::string(InMemory) + "; nothing was changed"};
    }
    if (!savedfiles::writable()) {
        return {false, "cannot import: another Orbshift is playing on this saved state; "
                       "close it and import again"};
    }
    // composeLocalRecord reads loadedRecord and the store's globals, so they are loaded afresh
    // before the merge starts from them.
    resetStoreGlobals();
    loadState();
    BYTE local[record::Size];
    composeLocalRecord(local);
    BYTE merged[record::Size];
    std::memcpy(merged, local, record::Size);
    const bool takesWhole = isEmptyStore(local) && !isEmptyStore(progress.record);
    // Also true when the whole record is taken, even if the file holds tables but no game.
    const bool takesGame = takesWhole || (!hasGame(local) && hasGame(progress.record));
    if (takesWhole) {
        std::memcpy(merged, progress.record, record::Size);
    } else if (takesGame) {
        // The game goes on with the type and level it was played with.
        std::memcpy(merged, progress.record, record::GameSize);
        merged[record::GameType] = progress.record[record::GameType];
        merged[record::Level] = progress.record[record::Level];
    }
    TopTenTable tables[TopTenLevels];
    bool changes = false;
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        tables[tableLevel] =
            mergeTables(tableOf(local, tableLevel), tableOf(progress.record, tableLevel));
        std::memcpy(merged + record::Tables + tableLevel * TopTenTableSize,
                    tables[tableLevel].bytes, TopTenTableSize);
        changes = changes || bringsReplays(progress, tableLevel, tables[tableLevel]);
    }
    changes = changes || std::memcmp(merged, local, record::Size) != 0;
    stats::Stats counted = loadStats();
    // Encoded before the merge, which changes counted in place; the comparison below needs the
    // earlier state.
    const std::vector<BYTE> countedBefore = stats::encode(counted);
    if (progress.hasStats && !stats::merge(counted, progress.stats)) {
        return {false, "cannot import: the statistics would hold more than " +
                           std::to_string(stats::MaxSources) + " stores; nothing was changed"};
    }
    if (takesGame && progress.hasStats) {
        // The file's game goes on here, and its start was counted there.
        counted.lastGameKey = progress.stats.lastGameKey;
        counted.lastGameFinished = progress.stats.lastGameFinished;
    }
    const bool statsChange = progress.hasStats && stats::encode(counted) != countedBefore;
    // When the local game stays, its replay must stay too, so the file's is then ignored.
    const bool gameReplayChanges = takesGame && !progress.gameReplay.empty();
    // Leaving before the backup keeps the copy made by an earlier import from being overwritten
    // with the state already merged.
    if (!changes && !statsChange && !gameReplayChanges) {
        return {true, "nothing to import: the saved state already holds all of it"};
    }

    std::vector<BYTE> storeBefore;
    if (savedfiles::readFile(StoreFile, StoreFileLimit, storeBefore) &&
        !savedfiles::writeFile(StoreBeforeImport, storeBefore)) {
        return {false, "cannot import: the saved state as it is cannot be kept; nothing was "
                       "changed"};
    }
    if (gameReplayChanges) {
        replay_folder::writeWithStore(GameReplayFile, progress.gameReplay);
    }
    storeRecord(merged);
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        // Runs for every level, changed or not, since a missing replay may be all the file brings.
        placeTopTenReplays(tableLevel, tables[tableLevel], progress.entryReplays[tableLevel]);
    }
    if (statsChange) {
        saveStats(counted);
    }
    return {true,
            "imported; the saved state as it was is kept as " + std::string(StoreBeforeImport)};
}

}  // namespace

}  // namespace transfer
