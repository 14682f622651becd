// One write of the saved state against one player's move, the cost a
// progress write adds to the move it follows. The move runs in the real
// program on the headless host: its frames wait on the virtual clock, so
// its figure is the processor time of the move alone; the write goes
// through the registry to a store folder on the disk the bench runs from
// (written whole, flushed and renamed over the old file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/winmain.h"
#include "platform/device/registry/store_access.h"
#include "platform/host/headless/driver.h"
#include "platform/host/headless/headless_host.h"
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

void BM_StateWrite(benchmark::State& state)
{
    ScratchFolder folder;
    device::HeadlessHost host;
    device::setHost(&host);
    device::openStore(folder.path);
    loadState();
    saveProgress();  // the key is there from now on: every write reaches the disk
    for (auto _ : state) {
        const auto start = Clock::now();
        saveProgress();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    device::closeStore();
}

}  // namespace

BENCHMARK(BM_PlayerMove)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
