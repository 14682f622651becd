// The statistics end to end: games played on the real program, by game type
// and level, counted as their traces tell; the demo, a replay shown and a
// killed run counting nothing twice; a kill at any step of the statistics'
// write leaving the store whole.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game/board.h"
#include "game/game_state.h"
#include "platform/device/start.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/posix/file_steps.h"
#include "resources/resource_table.h"
#include "store/stats.h"
#include "store/stats_keeping.h"
#include "tests/platform/registry/killing_steps.h"

namespace {

using driver::Step;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string fieldAfter(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(" " + name + " ");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

bool startsWith(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

// The statistics file of a folder; an empty value when there is none.
stats::Stats statsIn(const std::string& folder, bool& found)
{
    const std::string text = e2e::fileText(folder + "/stats");
    stats::Stats counted;
    std::string problem;
    found = !text.empty() && stats::decode(reinterpret_cast<const BYTE*>(text.data()), text.size(),
                                           counted, problem);
    return counted;
}

stats::Cell cellIn(const std::string& folder, int type, int gameLevel)
{
    bool found = false;
    return stats::total(statsIn(folder, found), type, gameLevel);
}

e2e::Record optionsRecord(BYTE type, BYTE gameLevel)
{
    e2e::Record record = {};
    record[record::GameType] = type;
    record[record::Level] = gameLevel;
    return record;
}

// What one run did, from its trace.
struct PlayedRun {
    std::vector<std::string> trace;
    bool ended = false;  // a game-over dialog was answered
};

// PLAY on the title (a new game, or the saved one resumed), then taps on
// random launchers until the game ends (both dialogs answered with Return)
// or `taps` are made; `atEnd` runs when the game-over dialog shows.
std::vector<Step> playSteps(std::mt19937& random, int taps, PlayedRun& run,
                            const std::function<void()>& atEnd)
{
    std::vector<Step> steps = {
        {"title", e2e::titleUp, driver::tap(200, 272)},
        {"game", e2e::gameOnScreen, driver::call([] {})},
    };
    for (int i = 0; i < taps; ++i) {
        const auto launcher = static_cast<BYTE>(random() % LauncherCount);
        steps.push_back({"tap", [] { return e2e::settled() || e2e::dialogUp(); },
                         driver::call([launcher, &run, atEnd] {
                             if (e2e::dialogUp()) {
                                 if (!run.ended) {
                                     atEnd();
                                 }
                                 run.ended = true;
                                 driver::runningHost().key(VK_RETURN);
                             } else if (!run.ended) {
                                 driver::runningHost().tap(launcherX(launcher),
                                                           e2e::screenY(launcherY(launcher) + 3));
                             }
                         })});
    }
    return steps;
}

PlayedRun play(
    const std::string& folder, std::mt19937& random, int taps,
    const std::function<void()>& atEnd = [] {})
{
    PlayedRun run;
    driver::RunOptions options;
    options.storeFolder = folder;
    options.trace = true;
    testing::internal::CaptureStdout();
    const driver::RunResult result =
        driver::runProgram(e2e::gameProgram(), playSteps(random, taps, run, atEnd), options);
    run.trace = linesOf(testing::internal::GetCapturedStdout());
    EXPECT_EQ(result.failure, "");
    return run;
}

// What a trace says of the first game in it that ended: its score and moves.
struct Ending {
    DWORD score = 0;
    DWORD moves = 0;
};

Ending firstEnding(const std::vector<std::string>& trace)
{
    Ending ending;
    for (const std::string& line : trace) {
        if (startsWith(line, "game ") && ending.moves != 0) {
            break;
        }
        if (startsWith(line, "move ")) {
            ++ending.moves;
            ending.score = static_cast<DWORD>(std::stoul(fieldAfter(line, "score")));
        }
    }
    return ending;
}

int countLines(const std::vector<std::string>& trace, const char* word)
{
    int count = 0;
    for (const std::string& line : trace) {
        count += startsWith(line, word) ? 1 : 0;
    }
    return count;
}

TEST(Stats, EachGameTypeAndLevelCountsTheGamesItsTracesShow)
{
    e2e::StoreFolder folder;
    std::mt19937 random(31);
    constexpr int TapsAGame = 2000;
    for (int type = 1; type <= stats::GameTypes; ++type) {
        for (int gameLevel = 0; gameLevel < stats::Levels; ++gameLevel) {
            SCOPED_TRACE("type " + std::to_string(type) + " level " + std::to_string(gameLevel));
            e2e::writeRecord(folder.path,
                             optionsRecord(static_cast<BYTE>(type), static_cast<BYTE>(gameLevel)));
            // Two runs: a game left unfinished (closed, then resumed), then
            // played to its end; the next game starts after the end.
            const PlayedRun first = play(folder.path, random, 15);
            const PlayedRun second = play(folder.path, random, TapsAGame);
            ASSERT_TRUE(second.ended);
            std::vector<std::string> trace = first.trace;
            trace.insert(trace.end(), second.trace.begin(), second.trace.end());
            const Ending ending = firstEnding(trace);

            const stats::Cell cell = cellIn(folder.path, type, gameLevel);
            EXPECT_EQ(cell.started, static_cast<DWORD>(countLines(trace, "game ")));
            EXPECT_EQ(countLines(trace, "resume "), 1);
            EXPECT_EQ(cell.finished, 1u);
            EXPECT_EQ(cell.best, ending.score);
            EXPECT_EQ(cell.scoreSum, ending.score);
            EXPECT_EQ(cell.longestMoves, ending.moves);
            ASSERT_EQ(cell.recent.size(), 1u);
            EXPECT_EQ(cell.recent[0],
                      (stats::Finished{ending.score, device::HeadlessHost::VirtualDate}));
        }
    }
    // Each cell holds its own games only.
    bool found = false;
    const stats::Stats counted = statsIn(folder.path, found);
    ASSERT_TRUE(found);
    ASSERT_EQ(counted.sources.size(), 1u);
    EXPECT_EQ(counted.sources[0].id, counted.ownId);
}

// A cell at the largest counts a file holds keeps them as a game starts and
// ends there: they stop rather than wrap round, and the file still reads.
TEST(Stats, CountsAtTheirLargestStayThereAndTheFileStillReads)
{
    constexpr DWORD Largest = 0xFFFFFFFF;
    stats::Stats counted;
    counted.ownId = 5;
    stats::ownCell(counted, 1, 0) = {Largest, Largest, 100, ~std::uint64_t{0}, 7, {}};
    const std::vector<BYTE> bytes = stats::encode(counted);
    e2e::StoreFolder folder;
    e2e::writeRecord(folder.path, optionsRecord(1, 0));
    std::ofstream(folder.path + "/stats", std::ios::binary)
        << std::string(bytes.begin(), bytes.end());
    std::mt19937 random(7);
    testing::internal::CaptureStderr();
    const PlayedRun run = play(folder.path, random, 2000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(run.ended);
    bool found = false;
    const stats::Stats after = statsIn(folder.path, found);
    ASSERT_TRUE(found) << "the file reads";
    const stats::Cell cell = stats::total(after, 1, 0);
    EXPECT_EQ(cell.started, Largest);
    EXPECT_EQ(cell.finished, Largest);
    EXPECT_EQ(cell.scoreSum, ~std::uint64_t{0});
    EXPECT_EQ(cell.recent.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/stats.damaged"));
}

// Everything of a store folder but its lock: what a kill leaves behind.
void copyFolder(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(fs::path(to) / "lock");
}

TEST(Stats, TheDemoAReplayShownAndAKilledRunCountNothingTwice)
{
    e2e::StoreFolder demo;
    const driver::RunResult demoRun =
        driver::runProgram(e2e::gameProgram(),
                           {{"title", e2e::titleUp, driver::tap(30, 272)},
                            {"demo played", [] { return demoRunning != 0 && demoPosition >= 20; },
                             driver::call([] {}), 600000}},
                           {demo.path});
    EXPECT_EQ(demoRun.failure, "");
    EXPECT_FALSE(std::filesystem::exists(demo.path + "/stats"));

    // A game left unfinished, then a kill between counting its end and
    // saving the record: the store as it was before the end, the
    // statistics as they were after it.
    e2e::StoreFolder played;
    e2e::StoreFolder killed;
    std::mt19937 random(7);
    play(played.path, random, 15);
    copyFolder(played.path, killed.path);
    const PlayedRun ended = play(played.path, random, 2000, [&] {
        std::filesystem::copy_file(played.path + "/stats", killed.path + "/stats",
                                   std::filesystem::copy_options::overwrite_existing);
    });
    ASSERT_TRUE(ended.ended);
    const stats::Cell before = cellIn(killed.path, 1, 0);
    ASSERT_EQ(before.finished, 1u);

    // The replay of that game shown: no store, nothing counted.
    const std::string statsBefore = e2e::fileText(killed.path + "/stats");
    const std::string command = std::string(ORBSHIFT_PROGRAM) + " --headless --replay " +
                                killed.path + "/replays/game.orbr > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(e2e::fileText(killed.path + "/stats"), statsBefore);

    // The killed store's game resumes and ends again: the same game, so only
    // the game after its end is new.
    const PlayedRun again = play(killed.path, random, 2000);
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(countLines(again.trace, "resume "), 1);
    const stats::Cell after = cellIn(killed.path, 1, 0);
    EXPECT_EQ(after.started, before.started + 1);
    EXPECT_EQ(after.finished, 1u);
    EXPECT_EQ(after.recent, before.recent);
}

// The device up on the folder, as a start of the program brings it.
class DeviceOn {
public:
    explicit DeviceOn(const std::string& folder)
    {
        device::setHost(&host_);
        device::installResources(programResources());
        device::startDevice({folder, false});
    }
    ~DeviceOn()
    {
        device::stopDevice();
        device::setHost(nullptr);
    }
    DeviceOn(const DeviceOn&) = delete;
    DeviceOn& operator=(const DeviceOn&) = delete;

private:
    device::HeadlessHost host_;
};

// The steps of one count (of the device's first game type and level),
// killed before step `killAt` (0: never).
int countStartKilledAt(const std::string& folder, int killAt)
{
    DeviceOn on(folder);
    device::KillingSteps steps(killAt);
    device::posix::setFileSteps(&steps);
    countGameStarted();
    device::posix::setFileSteps(nullptr);
    return steps.taken;
}

TEST(Stats, AKillAtEveryStepOfTheirWriteLeavesTheStoreAndThemWhole)
{
    e2e::StoreFolder counting;
    e2e::writeRecord(counting.path, optionsRecord(1, 0));
    countStartKilledAt(counting.path, 0);
    const int steps = countStartKilledAt(counting.path, 0);
    ASSERT_GE(steps, 4) << "the statistics are written";
    for (int step = 1; step <= steps; ++step) {
        e2e::StoreFolder folder;
        e2e::writeRecord(folder.path, optionsRecord(1, 0));
        countStartKilledAt(folder.path, 0);
        const std::string store = e2e::fileText(folder.path + "/registry");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            countStartKilledAt(folder.path, step);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == device::KillingSteps::KilledStatus)
            << "step " << step;
        EXPECT_EQ(e2e::fileText(folder.path + "/registry"), store) << "step " << step;
        const DWORD started = cellIn(folder.path, 1, 0).started;
        EXPECT_TRUE(started == 1 || started == 2) << "step " << step << ": " << started;
        // The next start counts on from what the kill left, and leaves no
        // unfinished write behind.
        testing::internal::CaptureStderr();
        countStartKilledAt(folder.path, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "step " << step;
        EXPECT_EQ(cellIn(folder.path, 1, 0).started, started + 1) << "step " << step;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos)
                << entry.path() << " left after step " << step;
        }
    }
}

TEST(Stats, ADamagedOrNewerFileIsSetAsideWithOneLineAndTheStoreIsLeftAlone)
{
    stats::Stats counted;
    counted.ownId = 5;
    stats::ownCell(counted, 1, 0).started = 9;
    std::vector<BYTE> damaged = stats::encode(counted);
    damaged[20] ^= 1;
    std::vector<BYTE> newer = stats::encode(counted);
    newer[4] = stats::Version + 1;
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        const char* reason;
    } cases[] = {{"damaged", damaged, "(wrong checksum)"},
                 {"newer", newer, "(made by a newer version (2))"},
                 {"cut short", {'O', 'R', 'B', 'T', 1, 0}, "(truncated)"}};
    for (const auto& c : cases) {
        e2e::StoreFolder folder;
        e2e::writeRecord(folder.path, optionsRecord(1, 0));
        const std::string file(c.bytes.begin(), c.bytes.end());
        std::ofstream(folder.path + "/stats", std::ios::binary) << file;
        const std::string store = e2e::fileText(folder.path + "/registry");
        testing::internal::CaptureStderr();
        countStartKilledAt(folder.path, 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, std::string("orbshift: the statistics file cannot be read ") + c.reason +
                            ": set aside as stats.damaged; they are counted anew\n")
            << c.name;
        EXPECT_EQ(e2e::fileText(folder.path + "/stats.damaged"), file) << c.name;
        EXPECT_EQ(cellIn(folder.path, 1, 0).started, 1u) << c.name;
        EXPECT_EQ(e2e::fileText(folder.path + "/registry"), store) << c.name;
    }
}

}  // namespace
