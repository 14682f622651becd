// Games of random taps on the real program, some resumed across a close,
// replayed by --replay and checked by orbshift-verify; and the pairing of
// top-ten entries with their replays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"
#include "game/board.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/host/posix/file_steps.h"
#include "store/bytes.h"
#include "store/replay.h"
#include "store/saved_state.h"
#include "store/top_ten.h"
#include "tests/platform/registry/killing_steps.h"

namespace {

using driver::Step;

// Plays random games on the real program and checks that their replay files reproduce them, then
// follows which replay file belongs to which top-ten entry. playGame runs the steps of randomTaps
// in this process, if need be in several runs on one store, and gathers the trace; the replay file
// then goes to the program and to the verifier as separate processes, whose output is compared
// with it. The pairing tests start from a full Master table of known names and look at the files
// after a new entry, a swap by hand or a kill. Random numbers are seeded from the game or attempt
// number, so a failing game can be played again.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are dropped, so that a count of lines is a count of trace lines.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Runs the command through the shell and returns its standard output alone. The exit status is
// dropped, and a command that cannot be started gives "". The shell splits the text at spaces, so
// paths put into it must not contain any.
std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t read = 0;
    while (pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    if (pipe != nullptr) {
        // Waits for the command to end, so files it writes are complete when the caller reads
        // them.
        pclose(pipe);
    }
    return output;
}

// The word after `name` in a line of names and values: in "game score 120 ended no" the name
// "score" gives "120". The name needs a space on both sides, so the first word of a line is never
// found. For the last value on a line, find gives npos, the length comes out huge, and substr
// stops at the end of the line.
std::string fieldAfter(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(" " + name + " ");
    return at == std::string::npos
               ? ""
               : line.substr(at + name.size() + 2,
                             line.find(' ', at + name.size() + 2) - at - name.size() - 2);
}

// Shared by all runs of one game. The steps of randomTaps write into it while the program runs, so
// it must outlive them.
struct PlayedGame {
    std::vector<std::string> trace;  // of the game alone, every run of it
    bool ended = false;
    bool entered = false;  // its game-over and name dialogs were answered
};

// One run: Play on the title (a new game, or the saved one resumed), then
// taps on random launchers; the game-over and name dialogs are answered
// with Return, and nothing is tapped after them. With `answerLast` false an
// end that came with the last tap is closed with its dialog still open.
std::vector<Step> randomTaps(std::mt19937& random, int taps, bool answerLast, PlayedGame& game)
{
    std::vector<Step> steps = {
        {"title", e2e::titleUp, driver::tap(200, 272)},
        {"game", e2e::gameOnScreen, driver::call([] {})},
    };
    // The taps, then two answers for the dialogs of an end that came last.
    const int answers = answerLast ? 2 : 0;
    // The one extra step at the end only looks. With 10 taps and answerLast, steps 0 to 9 tap, 10
    // and 11 answer dialogs, and 12 notes a dialog that is still open; without answerLast, step 10
    // does the noting.
    for (int i = 0; i < taps + answers + 1; ++i) {
        // Drawn while the list is built, not while the game runs, so the taps depend on the seed
        // alone and not on how the game goes. The value -1 stands for no tap.
        const int launcher = i < taps ? static_cast<int>(random() % 44) : -1;
        const bool answer = i < taps + answers;
        steps.push_back({"tap", [] { return e2e::settled() || e2e::dialogUp(); },
                         driver::call([launcher, answer, &game] {
                             // A dialog means the game is over. It is noted even when this step
                             // may not answer it, which is how a game closed in its game-over
                             // dialog counts as ended but not as entered.
                             if (e2e::dialogUp()) {
                                 game.ended = true;
                                 if (answer) {
                                     game.entered = true;
                                     driver::runningHost().key(VK_RETURN);
                                 }
                             } else if (!game.ended && launcher >= 0) {
                                 const auto index = static_cast<BYTE>(launcher);
                                 driver::runningHost().tap(launcherX(index),
                                                           e2e::screenY(launcherY(index) + 3));
                             }
                         })});
    }
    return steps;
}

PlayedGame playGame(const std::string& folder, std::mt19937& random, int runs)
{
    PlayedGame game;
    std::vector<std::string> lines;
    // Each further run finds the game saved by the one before and resumes it. Once the game has
    // ended there is nothing to resume, and another run would start a new one.
    for (int run = 0; run < runs && !game.ended; ++run) {
        driver::RunOptions options;
        options.storeFolder = folder;
        options.trace = true;
        // From 10 to 129 taps.
        const int taps = static_cast<int>(10 + random() % 120);
        testing::internal::CaptureStdout();
        // One run in four, on average, leaves the dialog of a last-tap ending open.
        const bool answerLast = random() % 4 != 0;
        const driver::RunResult result = driver::runProgram(
            e2e::gameProgram(), randomTaps(random, taps, answerLast, game), options);
        const std::vector<std::string> runLines = linesOf(testing::internal::GetCapturedStdout());
        EXPECT_EQ(result.failure, "");
        lines.insert(lines.end(), runLines.begin(), runLines.end());
    }
    // A new game after the end is not this game's.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line opens this game; a later line that begins with "game " opens another, and
        // the trace is cut there. Resumed runs begin with "resume " and stay in.
        if (i > 0 && lines[i].rfind("game ", 0) == 0) {
            break;
        }
        game.trace.push_back(lines[i]);
    }
    return game;
}

// Everything but the type and the level is zero, so the store holds no game in progress and no
// top-ten entries.
e2e::Record optionsRecord(BYTE type, BYTE gameLevel)
{
    e2e::Record record = {};
    record[record::GameType] = type;
    record[record::Level] = gameLevel;
    return record;
}

// The score in the last line of the trace, or "" when the trace is empty or that line has none.
std::string lastScore(const std::vector<std::string>& trace)
{
    return trace.empty() ? "" : fieldAfter(trace.back(), "score");
}

// 250 games of each type, played in parts that CTest runs side by side.
constexpr int GamesOfAType = 250;
// Must divide GamesOfAType evenly, or the remaining games would not be played. Now it makes 5
// parts of 50.
constexpr int Parts = 5;
constexpr int GamesOfAPart = GamesOfAType / Parts;

// The parameter is the game type and the number of the part.
class RandomGames : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RandomGames, ReplayedGamesTraceAndScoreAsPlayed)
{
    const BYTE type = static_cast<BYTE>(std::get<0>(GetParam()));
    // Part 3, for example, plays games 150 to 199.
    const int first = std::get<1>(GetParam()) * GamesOfAPart;
    int checked = 0;
    int resumed = 0;
    int ended = 0;
    for (int i = first; i < first + GamesOfAPart; ++i) {
        // Game 37 of type 2 gets seed 2037. The game number stays below 1000, so no two games of
        // the suite share a seed.
        std::mt19937 random(static_cast<unsigned>(1000 * type + i));
        const BYTE gameLevel = static_cast<BYTE>(i % 3);
        e2e::StoreFolder folder;
        // The tables start empty, so a finished game with a score above 0 is entered at place 0 of
        // its level, which is where its replay is looked for.
        e2e::writeRecord(folder.path, optionsRecord(type, gameLevel));
        // One run for most games, two for every fourth and three for every eighth: game 5 gets 1,
        // game 4 gets 2, game 8 gets 3.
        const int runs = 1 + (i % 4 == 0 ? 1 : 0) + (i % 8 == 0 ? 1 : 0);
        const PlayedGame game = playGame(folder.path, random, runs);
        const std::string score = lastScore(game.trace);
        // A finished game's replay is kept with its entry; one of score 0
        // makes none. One closed in its game-over dialog is kept as saved.
        const std::string file =
            folder.path + "/replays/" +
            (game.entered ? std::to_string(gameLevel) + "-0.orbr" : "game.orbr");
        if (game.entered && (score == "0" || score.empty())) {
            continue;
        }
        const std::vector<std::string> replayed = linesOf(
            commandOutput(std::string(ORBSHIFT_PROGRAM) + " --headless --trace --replay " + file));
        // Compares whole traces, so a replay that reaches the right score by other moves fails
        // too.
        ASSERT_EQ(replayed, game.trace) << "game " << i;
        const std::string verdict = commandOutput(std::string(ORBSHIFT_VERIFY) + " " + file);
        EXPECT_EQ(fieldAfter(verdict, "score"), score) << verdict;
        EXPECT_EQ(fieldAfter(verdict, "ended"), game.ended ? "yes" : "no") << verdict;
        ++checked;
        // Counts games whose trace shows a resume and whose verdict does not speak of a refusal.
        resumed += game.trace.size() > 1 && verdict.find("refused") == std::string::npos &&
                           std::any_of(game.trace.begin(), game.trace.end(),
                                       [](const std::string& line) {
                                           return line.rfind("resume ", 0) == 0;
                                       })
                       ? 1
                       : 0;
        ended += game.ended ? 1 : 0;
    }
    // Guards against a loop that passes because it hardly checks anything. Of 50 games at least 38
    // must be checked and at least 5 must have been resumed, out of the 12 or 13 that get more
    // than one run.
    EXPECT_GT(checked, GamesOfAPart * 3 / 4);
    EXPECT_GT(resumed, GamesOfAPart / 12);
    EXPECT_GT(ended, 0);
}

// Four types by five parts give 20 tests, with names such as Type2Part3 by which a single part can
// be run.
INSTANTIATE_TEST_SUITE_P(EveryType, RandomGames,
                         testing::Combine(testing::Values(1, 2, 3, 4), testing::Range(0, Parts)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& part) {
                             return "Type" + std::to_string(std::get<0>(part.param)) + "Part" +
                                    std::to_string(std::get<1>(part.param));
                         });

// The demo as a replay built by hand, from seed 1 and the table of its moves, to hold against the
// one the program logs.
Replay demoReplay()
{
    ReplaySegment segment;
    segment.seed = 1;
    segment.moves.assign(demoMoves, demoMoves + DemoMoveCount);
    Replay replay;
    replay.segments.push_back(segment);
    return replay;
}

void writeBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // command opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> readBytes(const std::string& path)
{
    const std::string text = e2e::fileText(path);
    return std::vector<BYTE>(text.begin(), text.end());
}

std::vector<std::string> goldenDemo()
{
    const std::vector<std::string> lines = linesOf(e2e::fileText(ORBSHIFT_DEMO_TRACE));
    // The line that opens the game and one line for each move. The trace file must have at least
    // that many lines, since the end of the range is not checked.
    return std::vector<std::string>(lines.begin(), lines.begin() + 1 + DemoMoveCount);
}

TEST(Replays, TheDemosReplayIsTheDemo)
{
    // The replay the demo's own game logged, taken during its 50th move
    // (each move is logged before it is played).
    Replay logged;
    e2e::StoreFolder folder;
    driver::RunOptions options;
    options.storeFolder = folder.path;
    // The log is copied inside a step, while the demo's game is still the current one. That step
    // has a much larger time bound than the usual, as it waits for the whole demo to be played.
    const std::vector<Step> steps = {
        {"title", e2e::titleUp, driver::tap(40, 275)},
        {"fifty moves", [] { return currentReplay.moveCount() == DemoMoveCount; },
         driver::call([&logged] { logged = currentReplay; }), 400000},
    };
    const driver::RunResult result = driver::runProgram(e2e::gameProgram(), steps, options);
    EXPECT_EQ(result.failure, "");
    // A demo is played in one go, so its log has a single segment; a second one would mean that it
    // was resumed.
    ASSERT_EQ(logged.segments.size(), 1u);
    EXPECT_EQ(replay_format::encode(logged, {}), replay_format::encode(demoReplay(), {}));

    const std::string file = folder.path + "/demo.orbr";
    writeBytes(file, replay_format::encode(logged, {}));
    EXPECT_EQ(linesOf(commandOutput(std::string(ORBSHIFT_PROGRAM) +
                                    " --headless --trace --replay " + file)),
              goldenDemo());
}

// A full Master table, P0 with score 10 down to P9 with score 1. The scores are low so that a
// random game can beat them, and since no place is free a new entry has to push one out.
e2e::Record masterTable()
{
    e2e::Record record = optionsRecord(1, 2);
    for (int place = 0; place < TopTenPlaces; ++place) {
        BYTE* entry =
            record.data() + record::Tables + 2 * TopTenTableSize + place * TopTenEntrySize;
        entry[0] = 'P';
        entry[1] = static_cast<BYTE>('0' + place);
        // Never 0, which would mark the place as unused.
        putU32(entry + TopTenNameSize, static_cast<DWORD>(TopTenPlaces - place));
    }
    return record;
}

const BYTE* masterEntry(const e2e::Record& record, int place)
{
    return record.data() + record::Tables + 2 * TopTenTableSize + place * TopTenEntrySize;
}

// The entry a top-ten file was kept for, or "" when it is not a whole one.
std::string keptName(const std::string& path)
{
    const std::vector<BYTE> bytes = readBytes(path);
    Replay ignored;
    replay_format::Kept kept;
    std::string problem;
    // A missing or empty file and one that does not decode both give "", so callers can compare
    // with "" for "no usable replay here".
    if (bytes.empty() || !replay_format::decode(bytes.data(), bytes.size(), ignored, kept, problem)) {
        return "";
    }
    return reinterpret_cast<const char*>(kept.entry);
}

// The Master table of masterTable() with each entry's replay at its place.
void writeMasterTableWithReplays(const std::string& folder)
{
    const e2e::Record table = masterTable();
    e2e::writeRecord(folder, table);
    std::filesystem::create_directory(folder + "/replays");
    for (int place = 0; place < TopTenPlaces; ++place) {
        // All ten files hold the same demo game. Only the entry kept in each tells them apart, so
        // that is what shows where a file has moved.
        replay_format::Kept kept;
        kept.kind = replay_format::Kept::TopTenEntry;
        kept.level = 2;
        std::memcpy(kept.entry, masterEntry(table, place), TopTenEntrySize);
        writeBytes(folder + "/replays/2-" + std::to_string(place) + ".orbr",
                   replay_format::encode(demoReplay(), kept));
    }
}

TEST(Replays, TopTenEntriesKeepTheirReplaysAcrossANewEntryADropOutAndADamagedFile)
{
    // Not every random game ends with a score. The first attempt that does is checked and ends the
    // test; if none of the 40 does, the test fails instead of passing unchecked.
    for (unsigned attempt = 0; attempt < 40; ++attempt) {
        e2e::StoreFolder folder;
        const std::string replays = folder.path + "/replays/";
        writeMasterTableWithReplays(folder.path);
        writeBytes(replays + "2-3.orbr", {'O', 'R', 'B', 'R', 1, 1});  // cut short
        replay_format::Kept stale;
        stale.kind = replay_format::Kept::TopTenEntry;
        stale.level = 1;  // an entry the Expert table does not hold
        writeBytes(replays + "1-5.orbr", replay_format::encode(demoReplay(), stale));

        std::mt19937 random(attempt);
        const PlayedGame game = playGame(folder.path, random, 1);
        if (!game.entered || lastScore(game.trace) == "0") {
            continue;
        }
        const e2e::Record after = e2e::readRecord(folder.path);
        // The new entry must have taken place 0 and pushed P0 to place 1. Every expectation below
        // counts on this shift by one.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(masterEntry(after, 1))), "P0");
        EXPECT_EQ(keptName(replays + "2-0.orbr"),
                  std::string(reinterpret_cast<const char*>(masterEntry(after, 0))));
        // The file at place 0 must hold the game just played and not only carry the name of its
        // entry.
        const std::string verdict =
            commandOutput(std::string(ORBSHIFT_VERIFY) + " " + replays + "2-0.orbr");
        EXPECT_EQ(fieldAfter(verdict, "score"), lastScore(game.trace)) << verdict;
        // Every old entry moved one place down with its replay, but P3,
        // whose file was damaged: it was set aside, and P3 stays without one.
        for (int place = 1; place < TopTenPlaces; ++place) {
            const std::string name = "P" + std::to_string(place - 1);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(masterEntry(after, place))), name);
            // P3 stood at place 3 and is now at place 4, the one place without a replay.
            EXPECT_EQ(keptName(replays + "2-" + std::to_string(place) + ".orbr"),
                      place == 4 ? "" : name)
                << place;
        }
        EXPECT_TRUE(std::filesystem::exists(replays + "2-3.damaged"));
        EXPECT_FALSE(std::filesystem::exists(replays + "2-4.orbr"));
        EXPECT_FALSE(std::filesystem::exists(replays + "1-5.orbr")) << "no Expert entry matches";
        // P9 dropped out: its replay waits while P3 has none.
        EXPECT_EQ(keptName(replays + "2-0.unpaired"), "P9");
        int files = 0;
        for (const auto& item : std::filesystem::directory_iterator(replays)) {
            files += item.path().extension() == ".orbr" ? 1 : 0;
            // P9 is no longer in the table, so no place file may still carry its replay.
            EXPECT_TRUE(item.path().extension() != ".orbr" ||
                        keptName(item.path().string()) != "P9");
        }
        // Ten places at each of three levels.
        EXPECT_LE(files, 30);
        return;
    }
    FAIL() << "no game of random taps entered the Master table";
}

// Whether every entry of the Master table on disk has its replay at its place.
::testing::AssertionResult everyMasterEntryHasItsReplay(const std::string& folder)
{
    const e2e::Record saved = e2e::readRecord(folder);
    for (int place = 0; place < TopTenPlaces; ++place) {
        const std::string entry(reinterpret_cast<const char*>(masterEntry(saved, place)));
        const std::string file = folder + "/replays/2-" + std::to_string(place) + ".orbr";
        // Names are enough here, since P0 to P9 are all different. A missing or damaged file gives
        // "" and counts as a mismatch.
        if (keptName(file) != entry) {
            return ::testing::AssertionFailure()
                   << "place " << place << " holds " << entry << ", its file " << keptName(file);
        }
    }
    return ::testing::AssertionSuccess();
}

// A start that closes at the title: the tidy of the replays at start-up.
void startAndClose(const std::string& folder)
{
    driver::RunOptions options;
    options.storeFolder = folder;
    EXPECT_EQ(
        driver::runProgram(e2e::gameProgram(), {{"title", e2e::titleUp, driver::close()}}, options)
            .failure,
        "");
}

TEST(Replays, TwoPlaceFilesSwappedByHandMoveBackToTheirEntries)
{
    e2e::StoreFolder folder;
    writeMasterTableWithReplays(folder.path);
    const std::string replays = folder.path + "/replays/";
    // Swaps the two files through a third name, since a rename onto an existing file would replace
    // it.
    std::filesystem::rename(replays + "2-1.orbr", replays + "swap");
    std::filesystem::rename(replays + "2-6.orbr", replays + "2-1.orbr");
    std::filesystem::rename(replays + "swap", replays + "2-6.orbr");
    // P8 loses its file for good: the start may move files to their entries but must not fill this
    // place with another entry's replay.
    std::filesystem::remove(replays + "2-8.orbr");
    startAndClose(folder.path);
    EXPECT_EQ(keptName(replays + "2-1.orbr"), "P1");
    EXPECT_EQ(keptName(replays + "2-6.orbr"), "P6");
    EXPECT_FALSE(std::filesystem::exists(replays + "2-8.orbr"));
}

// A new Master entry filed with a kill at each file step from the title on:
// the next start finds every entry of the table on disk with its replay.
TEST(Replays, AKillWhileANewEntryIsFiledLosesNoEntrysReplay)
{
    // One game with the given file steps in force. The same attempt gives the same taps, so the
    // counting run and each killing run go through the same file steps in the same order.
    const auto playUnder = [](const std::string& folder, unsigned attempt,
                              device::posix::FileSteps* steps, PlayedGame& game) {
        std::mt19937 random(attempt);
        std::vector<Step> taps =
            randomTaps(random, static_cast<int>(10 + random() % 120), true, game);
        // Put in front of the other steps, so that the file steps of the start itself are neither
        // counted nor killed.
        taps.insert(taps.begin(), {"steps", e2e::titleUp,
                                   driver::call([steps] { device::posix::setFileSteps(steps); })});
        driver::RunOptions options;
        options.storeFolder = folder;
        driver::runProgram(e2e::gameProgram(), taps, options);
        // The object belongs to the caller and the start that follows must run undisturbed, so the
        // hook is taken out again.
        device::posix::setFileSteps(nullptr);
    };
    for (unsigned attempt = 0; attempt < 40; ++attempt) {
        int steps = 0;
        {
            e2e::StoreFolder folder;
            writeMasterTableWithReplays(folder.path);
            // Step numbers start at 1, so 0 kills nothing and this run only counts the steps.
            device::KillingSteps counting(0);
            PlayedGame game;
            playUnder(folder.path, attempt, &counting, game);
            // Looks for an attempt whose game really changes the table; otherwise the kills would
            // test nothing.
            if (!game.entered || e2e::readRecord(folder.path) == masterTable()) {
                continue;
            }
            steps = counting.taken;
        }
        // Each step gets a fresh store, so that one kill cannot hide or repair the damage of
        // another.
        for (int step = 1; step <= steps; ++step) {
            e2e::StoreFolder folder;
            writeMasterTableWithReplays(folder.path);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child must not get past this block. Returning from it would carry on with the
            // tests in a second process and run the destructors of a folder that the parent still
            // needs, which is why it leaves by _exit.
            if (child == 0) {
                ::close(STDERR_FILENO);
                device::KillingSteps killing(step);
                PlayedGame game;
                playUnder(folder.path, attempt, &killing, game);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child that was never killed ends with 0 and fails here: the step counted before
            // did not come up again, and its kill was not tested.
            ASSERT_TRUE(WIFEXITED(status) &&
                        WEXITSTATUS(status) == device::KillingSteps::KilledStatus)
                << "step " << step;
            // The tidy at start-up is what puts right a move cut off halfway, so the files are
            // judged only after it.
            startAndClose(folder.path);
            EXPECT_TRUE(everyMasterEntryHasItsReplay(folder.path)) << "killed at step " << step;
        }
        return;
    }
    FAIL() << "no game of random taps entered the Master table";
}

// Runs the program headless on a script; its standard output, and its
// standard error into `errors` when given.
std::string runHeadless(const std::string& arguments, const std::string& script,
                        const std::string& folder, std::string* errors = nullptr)
{
    const std::string scriptFile = folder + "/script.txt";
    // The script and the error text are written into the same folder as the store, under names of
    // their own.
    std::ofstream(scriptFile) << script;
    const std::string errorFile = folder + "/errors.txt";
    std::string output = commandOutput(std::string(ORBSHIFT_PROGRAM) + " --headless --script " +
                                       scriptFile + " " + arguments + " 2> " + errorFile);
    if (errors != nullptr) {
        *errors = e2e::fileText(errorFile);
    }
    return output;
}

// PLAY on the title, one move on launcher 0, then New game from the menu.
constexpr const char* PlayTwoGames = "wait 500\ntap 200 272\nwait 1000\ntap 39 36\nwait 3000\n"
                                     "tap 20 307\nwait 500\ntap 30 195\nwait 500\nkey enter\n"
                                     "wait 3000\n";

TEST(Replays, ASharedSeedGivesTwoPlayersTheSameFirstGameOnly)
{
    e2e::StoreFolder first;
    e2e::StoreFolder second;
    // The two runs also pass the seed in the two accepted forms, "--seed 4242" and "--seed=4242".
    const std::vector<std::string> one =
        linesOf(runHeadless("--trace --seed 4242 --home " + first.path, PlayTwoGames, first.path));
    const std::vector<std::string> two = linesOf(
        runHeadless("--trace --seed=4242 --home " + second.path, PlayTwoGames, second.path));
    ASSERT_GE(one.size(), 2u);
    EXPECT_EQ(one[0].rfind("game seed 4242 type 1 level 0", 0), 0u) << one[0];
    EXPECT_EQ(one[1], two[1]);  // the same board under the same tap
    // The search starts after the first line, which is the first game's own.
    const auto secondGame = std::find_if(one.begin() + 1, one.end(), [](const std::string& line) {
        return line.rfind("game seed ", 0) == 0;
    });
    ASSERT_NE(secondGame, one.end()) << "New game started no second game";
    // The given seed holds for the first game only; New game must draw another.
    EXPECT_EQ(secondGame->find("game seed 4242 "), std::string::npos) << *secondGame;
}

TEST(Replays, WatchingAReplayLeavesTheStoreAsItWas)
{
    e2e::StoreFolder folder;
    runHeadless("--home " + folder.path, "wait 500\ntap 200 272\nwait 1000\ntap 39 36\nwait 3000\n",
                folder.path);
    const std::string replay = folder.path + "/replays/game.orbr";
    const std::string store = e2e::fileText(folder.path + "/registry");
    const std::string kept = e2e::fileText(replay);
    // Without a saved game the comparison at the end would hold for two empty texts.
    ASSERT_FALSE(kept.empty());
    std::string errors;
    const std::vector<std::string> trace = linesOf(runHeadless(
        "--trace --home " + folder.path + " --replay " + replay, "", folder.path, &errors));
    EXPECT_EQ(trace.size(), 2u);  // the game and its move
    EXPECT_EQ(errors, "");
    EXPECT_EQ(e2e::fileText(folder.path + "/registry"), store);
    EXPECT_EQ(e2e::fileText(replay), kept);
}

TEST(Replays, AReplayThatCannotBeShownSaysWhyInOneLine)
{
    e2e::StoreFolder folder;
    const std::string damaged = folder.path + "/damaged.orbr";
    // The fifth byte is the version and nothing follows it, so the version has to be judged before
    // the rest is read for the message to name it.
    writeBytes(damaged, {'O', 'R', 'B', 'R', 9});
    std::string errors;
    runHeadless("--replay " + damaged, "", folder.path, &errors);
    // Compared as a whole, so any further line on the error stream fails the test.
    EXPECT_EQ(errors, "orbshift: the replay cannot be shown: unknown version 9\n");
    runHeadless("--replay " + folder.path + "/none.orbr", "", folder.path, &errors);
    EXPECT_EQ(errors, "orbshift: cannot read the replay " + folder.path + "/none.orbr\n");
}

}  // namespace
