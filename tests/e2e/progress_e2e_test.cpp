// The progress file end to end: `--export` of real stores and `--import` of
// their files into others, as a table of merges; refused files change
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/host/main.h"
#include "store/bytes.h"
#include "store/replay.h"
#include "store/stats.h"
#include "store/top_ten.h"
#include "store/transfer.h"

namespace {

namespace fs = std::filesystem;

// Builds saved-state folders on disk, runs the program's own entry point on them with --export,
// --import or --stats, and compares the files and messages that come out. lay turns a Layout into
// a registry, replay files and a statistics file; orbshift runs one command line inside this
// process and captures what it prints. tableIn, startedIn and gameScoreIn then read single facts
// back, while filesOf takes a snapshot of the folder for the checks that nothing changed. The last
// test exports from within a running game, through the driver, instead of from a command line.
struct Entry {
    std::string name;
    DWORD score;
};

// A store as a test lays it out: its tables with a replay for each entry,
// a game in progress or none, and statistics of one source.
struct Layout {
    // Indexed by table level: 0 is Novice, 2 is Master. The entries must stand best first, since
    // lay writes them in the order given and does not sort.
    std::vector<Entry> tables[TopTenLevels];
    BYTE gameScore = 0;             // not 0: a game in progress of that score
    std::uint64_t statsSource = 0;  // not 0: statistics of this source
    // Written only when statsSource is not 0, and only for game type 1 at level 0.
    DWORD started = 0;
};

// The tables lie one after another, and the entries of a table too: place 3 of level 2 starts 2
// tables and 3 entries after record::Tables. The pointer goes into the caller's record and lives
// no longer than it; level and place are not checked.
BYTE* entryIn(e2e::Record& record, int tableLevel, int place)
{
    return record.data() + record::Tables + tableLevel * TopTenTableSize + place * TopTenEntrySize;
}

// Replaces the file, but creates no folder: lay makes replays before it writes there.
void writeBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> readBytes(const std::string& path)
{
    const std::string text = e2e::fileText(path);
    return {text.begin(), text.end()};
}

// Only the seed tells these replays apart. lay passes the score as the seed, so entries of
// different scores get different replays, and an entry found in two layouts gets the same one in
// both.
Replay someReplay(DWORD seed)
{
    Replay replay;
    ReplaySegment segment;
    segment.seed = seed;
    segment.moves = {1, 2, 3};
    replay.segments.push_back(segment);
    return replay;
}

void lay(const std::string& folder, const Layout& layout)
{
    // All zero to begin with: a score of 0 marks a place as unused, and the zeros after a name end
    // it.
    e2e::Record record = {};
    record[record::GameType] = 1;
    record[record::Sound] = 1;
    putU32(record.data() + record::Score, layout.gameScore);
    fs::create_directories(folder + "/replays");
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        for (std::size_t place = 0; place < layout.tables[tableLevel].size(); ++place) {
            const Entry& entry = layout.tables[tableLevel][place];
            BYTE* bytes = entryIn(record, tableLevel, static_cast<int>(place));
            // Copies the letters without a closing zero, so a name must be shorter than
            // TopTenNameSize for the zeroed record to end it.
            std::memcpy(bytes, entry.name.data(), entry.name.size());
            putU32(bytes + TopTenNameSize, entry.score);
            replay_format::Kept kept;
            kept.kind = replay_format::Kept::TopTenEntry;
            kept.level = static_cast<BYTE>(tableLevel);
            // Taken once both name and score are in place: the pairing is checked over the whole
            // entry, so a copy made earlier would not match the record.
            std::memcpy(kept.entry, bytes, TopTenEntrySize);
            writeBytes(folder + "/replays/" + std::to_string(tableLevel) + "-" +
                           std::to_string(place) + ".orbr",
                       replay_format::encode(someReplay(entry.score), kept));
        }
    }
    if (layout.gameScore != 0) {
        for (int cell = 0; cell < 121; ++cell) {
            record[static_cast<std::size_t>(record::Cells + cell)] = record::EmptyCell;
        }
        replay_format::Kept kept;
        kept.kind = replay_format::Kept::GameInProgress;
        // Copied after the score and the cells are set, so that the replay file carries the same
        // leading GameSize bytes as the registry.
        std::memcpy(kept.game, record.data(), record::GameSize);
        writeBytes(folder + "/replays/game.orbr", replay_format::encode(someReplay(7), kept));
    }
    e2e::writeRecord(folder, record);
    if (layout.statsSource != 0) {
        stats::Stats counted;
        counted.ownId = layout.statsSource;
        // Type 1 at level 0 is the cell that startedIn adds up and that --stats shows as Unicolor,
        // Novice.
        stats::ownCell(counted, 1, 0).started = layout.started;
        writeBytes(folder + "/stats", stats::encode(counted));
    }
}

// Every file of a folder but its lock, by name.
std::map<std::string, std::string> filesOf(const std::string& folder)
{
    // Names are relative to the folder, such as "replays/0-1.orbr", so two snapshots compare with
    // ==: a file added, removed or altered makes them differ. Folders themselves are not listed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && name != "lock") {
            files[name] = e2e::fileText(entry.path().string());
        }
    }
    return files;
}

struct Command {
    int status;
    std::string out;
    std::string err;
};

Command orbshift(std::vector<std::string> arguments)
{
    // The program expects its own name as argument 0.
    arguments.insert(arguments.begin(), "orbshift");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // These pointers go into the strings of `arguments`, which must not change from here until
        // hostMain returns.
        argv.push_back(argument.data());
    }
    // GoogleTest allows one capture of a stream at a time. A call such as orbshift({...,
    // exportOf(folder)}) still works, because the inner run is over before the outer one starts
    // its capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status =
        device::hostMain(static_cast<int>(argv.size()), argv.data(), e2e::gameProgram());
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

std::string exportOf(const std::string& folder)
{
    // Beside the folder and not in it: an export into the store's own folder is refused, and the
    // file would turn up in the snapshots of filesOf.
    std::string file = folder + ".orbs";
    EXPECT_EQ(orbshift({"--home", folder, "--export", file}).status, 0);
    return file;
}

// A table as its names, and whether each entry's replay is the one kept for it.
std::vector<std::string> tableIn(const std::string& folder, int tableLevel)
{
    e2e::Record record = e2e::readRecord(folder);
    std::vector<std::string> names;
    for (int place = 0; place < TopTenPlaces; ++place) {
        const BYTE* entry = entryIn(record, tableLevel, place);
        // Unused places are left out, so a table without entries gives an empty list.
        if (getU32(entry + TopTenNameSize) == 0) {
            continue;
        }
        const std::vector<BYTE> file = readBytes(folder + "/replays/" + std::to_string(tableLevel) +
                                                 "-" + std::to_string(place) + ".orbr");
        Replay replay;
        replay_format::Kept kept;
        std::string problem;
        // The file must decode and must have been kept for this very entry, name and score alike.
        // A replay left at the wrong place therefore shows up as " (no replay)" and fails the
        // comparison of names.
        const bool paired =
            replay_format::decode(file.data(), file.size(), replay, kept, problem) &&
            std::memcmp(kept.entry, entry, TopTenEntrySize) == 0;
        names.push_back(std::string(reinterpret_cast<const char*>(entry)) +
                        (paired ? "" : " (no replay)"));
    }
    return names;
}

// The total over all sources in the file, or 0 when the file does not decode. With 5 from source
// 11 and 4 from source 22 it gives 9.
DWORD startedIn(const std::string& folder)
{
    const std::vector<BYTE> file = readBytes(folder + "/stats");
    stats::Stats counted;
    std::string problem;
    return stats::decode(file.data(), file.size(), counted, problem)
               ? stats::total(counted, 1, 0).started
               : 0;
}

DWORD gameScoreIn(const std::string& folder)
{
    return getU32(e2e::readRecord(folder).data() + record::Score);
}

const Layout Empty = {};
// Full and Other share the entry Bob with 300 and differ in the rest, their statistics sources
// included, so that merging them has to drop a duplicate and also add up counts.
const Layout Full = {{{{"Ann", 500}, {"Bob", 300}, {"Cy", 100}}, {{"Dee", 40}}, {}}, 9, 11, 5};
const Layout Other = {{{{"Eve", 400}, {"Bob", 300}, {"Fay", 50}}, {}, {{"Gus", 70}}}, 3, 22, 4};

struct MergeCase {
    const char* name;
    const Layout* local;
    const Layout* imported;
    std::vector<std::string> novice;  // the Novice table after the import
    std::vector<std::string> master;
    DWORD gameScore;  // of the game in progress after it
    DWORD started;
};

// GoogleTest finds this by argument lookup and names the case in its messages; without it a
// failure would print the bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

// Serves TEST_P alone. The plain TEST(Merge, ...) cases below share the suite name but derive from
// testing::Test, so anything put in this class would not reach them.
class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, KeepsTheBestTenOfBothWithTheirReplaysAndAddsTheStatistics)
{
    const MergeCase& c = GetParam();
    e2e::StoreFolder local;
    e2e::StoreFolder imported;
    lay(local.path, *c.local);
    lay(imported.path, *c.imported);
    const std::string file = exportOf(imported.path);
    // Taken before the import, as the measure both for whether it changed anything and for the
    // copy it must leave.
    const std::map<std::string, std::string> before = filesOf(local.path);

    const Command first = orbshift({"--home", local.path, "--import", file});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(tableIn(local.path, 0), c.novice);
    EXPECT_EQ(tableIn(local.path, 2), c.master);
    EXPECT_EQ(gameScoreIn(local.path), c.gameScore);
    EXPECT_EQ(startedIn(local.path), c.started);
    std::map<std::string, std::string> after = filesOf(local.path);
    // An import that alters the store must keep the earlier registry, byte for byte, as
    // registry.before-import. When nothing was altered no copy is asked for. A missing copy reads
    // as an empty string here and fails the comparison instead of throwing.
    if (after != before) {
        EXPECT_EQ(after["registry.before-import"], before.at("registry"));
    }

    // The same file again changes nothing.
    const Command second = orbshift({"--home", local.path, "--import", file});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "nothing to import: the saved state already holds all of it\n");
    EXPECT_EQ(filesOf(local.path), after);

    // Back the other way: the statistics are not counted twice.
    const Command back = orbshift({"--home", imported.path, "--import", exportOf(local.path)});
    EXPECT_EQ(back.status, 0) << back.err;
    // In the Overlapping case the imported store already holds its own 4 and gets back a file with
    // 5 and 4. Adding blindly would give 13; keeping the counts apart by source gives 9.
    EXPECT_EQ(startedIn(imported.path), c.started);
    EXPECT_EQ(tableIn(imported.path, 0), c.novice);
}

// Overlapping, traced: the Novice scores merge to 500, 400, 300, 100 and 50 with Bob once, Gus
// comes into the empty Master table, and the starts add up to 5 + 4 = 9. The local game of score 9
// stays although the file brings one of score 3; only a store without a game, as in FullIntoEmpty,
// takes the imported one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(
        MergeCase{"EmptyIntoFull", &Full, &Empty, {"Ann", "Bob", "Cy"}, {}, 9, 5},
        MergeCase{"FullIntoEmpty", &Empty, &Full, {"Ann", "Bob", "Cy"}, {}, 9, 5},
        MergeCase{"Overlapping", &Full, &Other, {"Ann", "Eve", "Bob", "Cy", "Fay"}, {"Gus"}, 9, 9}),
    [](const testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

TEST(Merge, TheBestTenOfBothFillTheTable)
{
    Layout many;
    Layout more;
    for (DWORD i = 0; i < 8; ++i) {
        // The scores interleave: M0 has 100, N0 99, M1 98 and so on. Of the 16 entries the best
        // ten run from 100 down to 91, which are M0 to M4 and N0 to N4.
        many.tables[1].push_back({"M" + std::to_string(i), 100 - 2 * i});
        more.tables[1].push_back({"N" + std::to_string(i), 99 - 2 * i});
    }
    e2e::StoreFolder local;
    e2e::StoreFolder imported;
    lay(local.path, many);
    lay(imported.path, more);
    EXPECT_EQ(orbshift({"--home", local.path, "--import", exportOf(imported.path)}).status, 0);
    EXPECT_EQ(tableIn(local.path, 1), (std::vector<std::string>{"M0", "N0", "M1", "N1", "M2", "N2",
                                                                "M3", "N3", "M4", "N4"}));
    // Places run from 0 to 9, so this would be the replay of an eleventh entry.
    EXPECT_FALSE(fs::exists(local.path + "/replays/1-10.orbr"));
}

// The last 4 bytes hold the checksum of all bytes before them. The old sum is cut off, and one
// made from the rest is put in its place, so that a changed file gets past the checksum and meets
// the checks behind it. Needs at least 4 bytes.
std::vector<BYTE> withChecksum(std::vector<BYTE> bytes)
{
    bytes.resize(bytes.size() - 4);
    const DWORD sum = replay_format::checksum(bytes.data(), bytes.size());
    bytes.resize(bytes.size() + 4);
    putU32(bytes.data() + bytes.size() - 4, sum);
    return bytes;
}

TEST(Merge, ADamagedTruncatedForeignOrNewerFileIsRefusedAndChangesNothing)
{
    e2e::StoreFolder local;
    e2e::StoreFolder imported;
    lay(local.path, Full);
    lay(imported.path, Other);
    const std::vector<BYTE> good = readBytes(exportOf(imported.path));
    std::vector<BYTE> flipped = good;
    // The checksum is left as it was, so this change must be caught by it.
    flipped[100] ^= 0x10;  // inside the record
    std::vector<BYTE> newer = good;
    // The byte after the four letters is the format number.
    newer[4] = 2;
    std::vector<BYTE> badReplay = good;
    // The last 4 bytes are the file's checksum, so the tenth from the end lies 6 bytes before it.
    // With that checksum made right again, only the check of the replay itself can find the
    // change.
    badReplay[good.size() - 10] ^= 1;  // inside the last replay, the file's checksum made anew
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        // Only the start of the message is compared, so a case may leave out the part that varies,
        // as "its replay " does.
        const char* reason;
    } cases[] = {
        {"damaged", flipped, "it is damaged (wrong checksum)"},
        {"truncated", std::vector<BYTE>(good.begin(), good.end() - 100),
         "it is damaged (truncated)"},
        {"cut to its head", std::vector<BYTE>(good.begin(), good.begin() + 7), "it is truncated"},
        {"foreign", {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6}, "it is not an Orbshift progress file"},
        // Its first four letters are the progress file's.
        {"the store file", readBytes(local.path + "/registry"),
         "it is not an Orbshift progress file"},
        {"newer", withChecksum(newer), "it was made by a newer Orbshift (format 2)"},
        {"a damaged replay inside", withChecksum(badReplay), "its replay "},
    };
    // No command has run on this store yet, so even the first refused run must leave it exactly as
    // lay wrote it.
    const std::map<std::string, std::string> before = filesOf(local.path);
    for (const auto& c : cases) {
        const std::string file = imported.path + "/case.orbs";
        writeBytes(file, c.bytes);
        const Command refused = orbshift({"--home", local.path, "--import", file});
        EXPECT_EQ(refused.status, 1) << c.name;
        EXPECT_NE(refused.err.find("orbshift: cannot import: " + std::string(c.reason)),
                  std::string::npos)
            << c.name << ": " << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << c.name;
        EXPECT_EQ(filesOf(local.path), before) << c.name;
    }
}

// A game in progress that an import brings goes on where it lands: its
// start was counted where it began, so its resume there counts nothing.
TEST(Merge, AGameCarriedOverIsCountedOnceWhenItGoesOn)
{
    e2e::StoreFolder played;
    e2e::StoreFolder fresh;
    const std::string script = played.path + "/play.script";
    // The temporary stream closes at the end of the statement, so the script is complete before a
    // run reads it.
    std::ofstream(script) << "tap 200 275\nwait 2000\nclose\n";  // PLAY, or Continue
    const auto play = [&](const std::string& folder) {
        const Command run = orbshift({"--headless", "--home", folder, "--script", script});
        EXPECT_EQ(run.status, 0) << run.err;
    };
    play(played.path);  // a new game
    // If the first run had counted no start, the checks below would say nothing about counting
    // twice.
    ASSERT_EQ(startedIn(played.path), 1u);
    EXPECT_EQ(orbshift({"--home", fresh.path, "--import", exportOf(played.path)}).status, 0);
    play(fresh.path);  // it goes on
    EXPECT_EQ(startedIn(fresh.path), 1u);
    // The file brings the first store its own count back, which must stay 1 and not become 2.
    EXPECT_EQ(orbshift({"--home", played.path, "--import", exportOf(fresh.path)}).status, 0);
    EXPECT_EQ(startedIn(played.path), 1u);
}

// A store this run cannot read (a later program's) is played in memory: an
// export would hold an empty record and none of the files beside it, and an
// import could not be written, so both refuse with the reason.
TEST(Export, AStoreThisRunPlaysInMemoryIsNeitherExportedNorImportedInto)
{
    e2e::StoreFolder later;
    e2e::StoreFolder other;
    lay(later.path, Full);
    lay(other.path, Other);
    const std::string file = exportOf(other.path);
    std::string store = e2e::fileText(later.path + "/registry");
    // Changes the format number in the registry's text, which makes the store a later program's.
    // If the text held no " 1 ", replace would throw, so the test cannot go on with an unchanged
    // store.
    store.replace(store.find(" 1 "), 3, " 2 ");
    writeBytes(later.path + "/registry", {store.begin(), store.end()});
    const std::map<std::string, std::string> before = filesOf(later.path);

    // The target lies in the other store's folder, so this is not the refusal to export into the
    // saved state's own folder.
    const Command exported = orbshift({"--home", later.path, "--export", other.path + "/x.orbs"});
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.err.find("cannot export: this run keeps the saved state in memory"),
              std::string::npos)
        << exported.err;
    EXPECT_FALSE(fs::exists(other.path + "/x.orbs"));
    const Command imported = orbshift({"--home", later.path, "--import", file});
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find("cannot import: this run keeps the saved state in memory"),
              std::string::npos)
        << imported.err;
    EXPECT_EQ(filesOf(later.path), before);
}

// The table (of --stats and the window's panel alike) reads the file beside
// a store kept in memory, and writes nothing; a damaged one is told of.
TEST(StatsShown, FromTheFolderOfAStoreThisRunPlaysInMemory)
{
    e2e::StoreFolder later;
    lay(later.path, Full);
    std::string store = e2e::fileText(later.path + "/registry");
    store.replace(store.find(" 1 "), 3, " 2 ");
    writeBytes(later.path + "/registry", {store.begin(), store.end()});
    const std::map<std::string, std::string> before = filesOf(later.path);

    const Command shown = orbshift({"--home", later.path, "--stats"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out,
              "type      level   started  finished  best  mean  longest  last\n"
              "Unicolor  Novice        5         0     0     0        0  -\n");
    EXPECT_EQ(filesOf(later.path), before);

    std::vector<BYTE> damaged = readBytes(later.path + "/stats");
    // One flipped bit in the last byte is enough to make the checksum wrong.
    damaged.back() ^= 1;
    writeBytes(later.path + "/stats", damaged);
    const std::map<std::string, std::string> damagedBefore = filesOf(later.path);
    const Command refused = orbshift({"--home", later.path, "--stats"});
    // Unreadable statistics are told of on the error stream, but the command still ends with 0.
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.err.find("the statistics file cannot be read (wrong checksum); it is left "
                               "as it is for the run that owns it"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(filesOf(later.path), damagedBefore);
}

// An export never replaces the store or a file beside it: the start would
// take the file for a damaged store and fall back to an older copy.
TEST(Export, IntoTheSavedStatesOwnFolderIsRefused)
{
    e2e::StoreFolder folder;
    lay(folder.path, Full);
    orbshift({"--home", folder.path, "--stats"});  // the start's own writes first
    const std::map<std::string, std::string> before = filesOf(folder.path);
    // An existing file, a path that leaves replays again through "..", and a name not yet in use:
    // the refusal has to go by the folder a path leads to, not by its text or by whether the file
    // exists.
    for (const std::string& target :
         {folder.path + "/registry", folder.path + "/replays/../stats", folder.path + "/x.orbs"}) {
        const Command exported = orbshift({"--home", folder.path, "--export", target});
        EXPECT_EQ(exported.status, 1) << target;
        EXPECT_NE(exported.err.find("cannot export into the saved state's own folder"),
                  std::string::npos)
            << exported.err;
        EXPECT_EQ(filesOf(folder.path), before) << target;
    }
}

TEST(Export, WhileAGameRunsItLeavesTheGameAndItsStateAlone)
{
    e2e::StoreFolder folder;
    lay(folder.path, Full);
    std::vector<BYTE> exported;
    // Starts as false, so a run that never gets to the export fails the test as well.
    bool unchanged = false;
    const driver::RunResult run = driver::runProgram(
        e2e::gameProgram(),
        {{"title", e2e::titleUp, driver::tap(200, 272)},
         {"game", e2e::gameOnScreen, driver::call([&] {
              const e2e::Record loaded = [] {
                  e2e::Record bytes;
                  std::memcpy(bytes.data(), loadedRecord, record::Size);
                  return bytes;
              }();
              TopTenTable tables[TopTenLevels];
              std::memcpy(tables, topTenTables, sizeof tables);
              // Full has no Master entries, so 77 exists only in memory; an export that reloaded
              // the tables from the store would lose it.
              putU32(topTenTables[2].bytes + TopTenNameSize, 77);  // a change not yet saved
              std::string message;
              EXPECT_TRUE(transfer::exportProgress(exported, message)) << message;
              // Only the first two tables are compared with the copy, because the third was
              // changed after the copy was made; its 77 is checked by itself.
              unchanged = std::memcmp(loadedRecord, loaded.data(), record::Size) == 0 &&
                          getU32(topTenTables[2].bytes + TopTenNameSize) == 77 &&
                          std::memcmp(topTenTables, tables, 2 * sizeof(TopTenTable)) == 0;
          })}},
        {folder.path});
    EXPECT_EQ(run.failure, "");
    EXPECT_TRUE(unchanged);
    std::string problem;
    EXPECT_TRUE(transfer::checkProgressFile(exported, problem)) << problem;
}

}  // namespace
