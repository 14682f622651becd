// The verifier's processor time for one replay, with the replay's length:
// a new game and no move (the start-up), the demo's 50 moves, and a game
// played to its end at each level, each move the best scoring of a few
// random launchers that may shoot. Each runs undrawn, as the verifier does
// (drawn/0), and drawn frame by frame (drawn/1), side by side. The counters
// give each replay's moves and bytes, and the time per move. Goal undrawn:
// at most 6 us a move and 0.3 ms for the start-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/demo.h"
#include "store/replay.h"
#include "verify/verify.h"

namespace {

verify::Result verified(const Replay& replay)
{
    const std::vector<BYTE> bytes = replay_format::encode(replay, {});
    return verify::verifyReplay(bytes.data(), bytes.size());
}

Replay newGame(BYTE gameLevel)
{
    Replay replay;
    replay.segments.emplace_back();
    replay.segments.back().seed = 2027;
    replay.segments.back().level = gameLevel;
    return replay;
}

Replay demoGame()
{
    Replay replay = newGame(0);
    replay.segments.back().seed = 1;
    replay.segments.back().moves.assign(demoMoves, demoMoves + DemoMoveCount);
    return replay;
}

Replay gameToItsEnd(BYTE gameLevel)
{
    constexpr int Candidates = 4;
    constexpr int MostTries = 200;
    Replay replay = newGame(gameLevel);
    std::vector<BYTE>& played = replay.segments.back().moves;
    std::mt19937 random(7);
    bool ended = false;
    while (!ended) {
        int best = -1;
        verify::Result bestResult;
        for (int tries = 0; tries < MostTries && (best < 0 || tries < Candidates); ++tries) {
            played.push_back(static_cast<BYTE>(random() % 44));
            const verify::Result result = verified(replay);
            if (result.valid && (best < 0 || result.score > bestResult.score)) {
                best = played.back();
                bestResult = result;
            }
            played.pop_back();
        }
        if (best < 0) {
            break;
        }
        played.push_back(static_cast<BYTE>(best));
        ended = bestResult.ended;
    }
    return replay;
}

// Undrawn with range(0) 0, drawn with 1.
void measure(benchmark::State& state, const Replay& replay)
{
    const verify::Options options = {
        state.range(0) != 0 ? verify::Frames::Drawn : verify::Frames::Undrawn, false};
    const std::vector<BYTE> bytes = replay_format::encode(replay, {});
    const verify::Result result = verify::verifyReplay(bytes.data(), bytes.size(), options);
    if (!result.valid) {
        state.SkipWithError(result.reason.c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(verify::verifyReplay(bytes.data(), bytes.size(), options));
    }
    state.counters["moves"] = static_cast<double>(result.moves);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["score"] = static_cast<double>(result.score);
    if (result.moves > 0) {
        state.counters["per_move"] = benchmark::Counter(
            static_cast<double>(result.moves) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

void verifyStart(benchmark::State& state) { measure(state, newGame(0)); }

void verifyDemo(benchmark::State& state) { measure(state, demoGame()); }

void verifyGameToItsEnd(benchmark::State& state)
{
    measure(state, gameToItsEnd(static_cast<BYTE>(state.range(1))));
}

}  // namespace

BENCHMARK(verifyStart)->ArgName("drawn")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(verifyDemo)->ArgName("drawn")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
// By level: Novice, Expert, Master.
BENCHMARK(verifyGameToItsEnd)
    ->ArgNames({"drawn", "level"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
