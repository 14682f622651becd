// One write of the saved state against one player's move, the cost a
// progress write adds to the move it follows. The move runs in the real
// program on the headless host: its frames wait on the virtual clock, so
// its figure is the processor time of the move alone; the write goes
// through the registry to a store folder on the disk the bench runs from
// (written whole, synced and renamed over the old file). The write benches
// count the file steps each write takes, and the first start's bench those
// of a start in a fresh folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/api/winmain.h"
#include "platform/device/registry/store_access.h"
#include "platform/host/headless/driver.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/posix/file_steps.h"
#include "resources/resource_table.h"
#include "store/saved_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Screen points of the title's Game menu and its "New game" item, and the
// scene's offset on the screen.
constexpr int GameMenuX = 20;
constexpr int GameMenuY = 307;
constexpr int NewGameItemX = 30;
constexpr int NewGameItemY = 195;
constexpr int SceneScreenY = 29;
// Launchers that can shoot on every starting board.
constexpr int Moves[] = {3, 14, 25, 36, 7};
constexpr int MoveCount = sizeof Moves / sizeof Moves[0];

struct ScratchFolder {
    ScratchFolder() : path((std::filesystem::current_path() / "store-bench-scratch").string())
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

bool waiting() { return driver::runningHost().waitingForInput(); }

driver::Action tapLauncher(int launcher)
{
    const BYTE index = static_cast<BYTE>(launcher);
    return driver::tap(launcherX(index), launcherY(index) + SceneScreenY);
}

struct MoveTimes {
    double seconds = 0;         // processor time of the moves
    std::uint64_t shownMs = 0;  // virtual time their animation took on screen
};

MoveTimes timeMoves(const std::string& folder)
{
    Clock::time_point start;
    Clock::time_point end;
    std::uint64_t shownFrom = 0;
    std::uint64_t shownTo = 0;
    const auto now = [] { return driver::runningHost().virtualTime(); };
    std::vector<driver::Step> steps = {
        {"title", waiting, driver::tap(GameMenuX, GameMenuY)},
        {"menu", waiting, driver::tap(NewGameItemX, NewGameItemY)},
        {"game", [] { return waiting() && gameInProgress == 1; }, driver::call([&] {
             start = Clock::now();
             shownFrom = now();
         })},
    };
    for (const int launcher : Moves) {
        steps.push_back({"move", waiting, tapLauncher(launcher)});
    }
    steps.push_back({"moves done", waiting, driver::call([&] {
                         end = Clock::now();
                         shownTo = now();
                     })});
    steps.push_back({"close", nullptr, driver::close()});
    const driver::RunResult result =
        driver::runProgram({WinMain, &programResources()}, steps, {folder});
    if (!result.failure.empty()) {
        std::fprintf(stderr, "store_bench: %s\n", result.failure.c_str());
    }
    return {std::chrono::duration<double>(end - start).count(), shownTo - shownFrom};
}

void BM_PlayerMove(benchmark::State& state)
{
    ScratchFolder folder;
    std::uint64_t shownMs = 0;
    for (auto _ : state) {
        const MoveTimes times = timeMoves(folder.path);
        state.SetIterationTime(times.seconds / MoveCount);
        shownMs = times.shownMs;
    }
    state.counters["shown_ms_per_move"] = static_cast<double>(shownMs) / MoveCount;
}

// The real file steps, counted.
class CountingSteps : public device::posix::FileSteps {
public:
    std::size_t write(std::FILE* file, const char* data, std::size_t size) override
    {
        ++steps;
        bytes += size;
        return FileSteps::write(file, data, size);
    }
    bool flush(std::FILE* file) override { return ++steps, FileSteps::flush(file); }
    bool sync(std::FILE* file) override { return ++steps, ++fsyncs, FileSteps::sync(file); }
    bool rename(int fromFolder, const std::string& from, int toFolder,
                const std::string& to) override
    {
        return ++steps, ++renames, FileSteps::rename(fromFolder, from, toFolder, to);
    }
    bool syncFolder(int folder) override
    {
        return ++steps, ++fsyncs, FileSteps::syncFolder(folder);
    }

    // Each count per `times`, as the bench's counters.
    void report(benchmark::State& state, std::int64_t times) const
    {
        const auto per = [&](std::uint64_t count) {
            return static_cast<double>(count) / static_cast<double>(times);
        };
        state.counters["file_steps"] = per(steps);
        state.counters["fsyncs"] = per(fsyncs);
        state.counters["renames"] = per(renames);
        state.counters["bytes"] = per(bytes);
    }

private:
    std::uint64_t steps = 0;
    std::uint64_t fsyncs = 0;
    std::uint64_t renames = 0;
    std::uint64_t bytes = 0;
};

// A game in progress with its replay, one move further each time.
void playOneMoreMove()
{
    if (currentReplay.segments.empty()) {
        gameInProgress = 1;
        currentReplay.segments.emplace_back();
        currentReplay.segments[0].seed = 1;
    }
    currentReplay.segments[0].moves.push_back(3);
    score += 10;
}

// Progress writes of the record, each of another record as in play: with
// the game's replay, or without a game (an option changed).
void timeStateWrites(benchmark::State& state, bool withReplay)
{
    ScratchFolder folder;
    device::HeadlessHost host;
    device::setHost(&host);
    device::openStore(folder.path);
    loadState();
    saveProgress();  // the key is there from now on: every write reaches the disk
    const auto change = [withReplay] {
        if (withReplay) {
            playOneMoreMove();
        } else {
            soundOn ^= 1;
        }
    };
    change();
    saveProgress();  // the first value: the run's one write of the last good copy
    CountingSteps counting;
    device::posix::setFileSteps(&counting);
    for (auto _ : state) {
        change();
        const auto start = Clock::now();
        saveProgress();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    device::posix::setFileSteps(nullptr);
    counting.report(state, state.iterations());
    gameInProgress = 0;
    score = 0;
    currentReplay.segments.clear();
    device::closeStore();
}

void BM_StateWrite(benchmark::State& state) { timeStateWrites(state, false); }
void BM_StateWriteWithReplay(benchmark::State& state) { timeStateWrites(state, true); }

// A first start in a fresh folder: the store opened and the record read
// (its key made).
void BM_FirstStart(benchmark::State& state)
{
    device::HeadlessHost host;
    device::setHost(&host);
    CountingSteps counting;
    for (auto _ : state) {
        ScratchFolder folder;
        device::posix::setFileSteps(&counting);
        const auto start = Clock::now();
        device::openStore(folder.path);
        loadState();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        device::posix::setFileSteps(nullptr);
        device::closeStore();
    }
    counting.report(state, state.iterations());
}

}  // namespace

BENCHMARK(BM_PlayerMove)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateWriteWithReplay)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstStart)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
