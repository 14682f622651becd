#include "verify/verify.h"

#include <cstring>

#include "engine/scene.h"
#include "game/application.h"
#include "game/engine_setup.h"
#include "game/game_state.h"
#include "platform/api/device.h"
#include "platform/device/run.h"
#include "platform/host/headless/headless_host.h"
#include "resources/resource_table.h"
#include "store/best_entry.h"
#include "store/bytes.h"
#include "store/contest_code.h"
#include "store/replay.h"
#include "store/replay_player.h"
#include "store/saved_state.h"

namespace verify {

static_assert(LargestReplay == replay_format::LargestFile, "the replay format's largest file");

namespace {

LRESULT verifierWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // As the program paints: the whole scene redrawn.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    scene.dirtyRect = {0, 0, scene.width, scene.height};
    collectOverlapping(&scene);
    redrawDirty(&scene);
    EndPaint(window, &paint);
    return 0;
}

HWND makeWindow(LPCWSTR className, WNDPROC procedure, DWORD style)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, className, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, appInstance, nullptr);
}

// What the file was kept for must be what its moves made: the saved game
// where they end, or a finished game's entry with their score and level.
const char* keptProblem(const replay_format::Kept& kept, const Result& result)
{
    if (kept.kind == replay_format::Kept::GameInProgress && !isReplayedGame(kept.game)) {
        return "the kept game is not where its moves end";
    }
    if (kept.kind != replay_format::Kept::TopTenEntry) {
        return nullptr;
    }
    if (!gameHasEnded()) {
        return "the entry's game has not ended";
    }
    const bool sameResult =
        kept.level == result.level && getU32(kept.entry + replay_format::EntrySize - 4) == score;
    return sameResult ? nullptr : "the entry is not the result its moves made";
}

void play(const Replay& replay, const replay_format::Kept& kept, Result& result)
{
    ReplayPosition position;
    ReplayStep step = ReplayStep::Played;
    while (step == ReplayStep::Played) {
        step = playReplayStep(replay, position, result.reason);
    }
    if (step == ReplayStep::Refused) {
        return;
    }
    if (const char* problem = keptProblem(kept, result)) {
        result.reason = problem;
        return;
    }
    result.valid = true;
    result.score = score;
    result.ended = gameHasEnded();
    char code[contest::CodeLength + 1];
    contest::encode(result.level, score, code);
    result.contestCode = code;
}

// The replay the run in progress plays (the device is one per process).
struct Job {
    const Replay* replay;
    const replay_format::Kept* kept;
    Frames frames;
    Result* result;
};
const Job* currentJob = nullptr;

// The engine for a window of the verifier's own; it goes when the run
// ends, by any way out.
class EngineRun {
public:
    EngineRun(HINSTANCE instance, Frames frames)
    {
        appInstance = instance;
        mainWindow = makeWindow(L"OrbshiftVerifier", verifierWindowProc, WS_VISIBLE);
        menuBar = makeWindow(L"OrbshiftVerifierBar", DefWindowProcW, 0);
        if (frames == Frames::Undrawn) {
            startUndrawnEngine();
        } else {
            startEngine();
            GXSuspend();  // nothing is shown: the frames are drawn, never presented
        }
    }
    ~EngineRun()
    {
        stopEngine();
        mainWindow = nullptr;
        menuBar = nullptr;
    }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;
};

int playJob(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPWSTR /*commandLine*/,
            int /*showCommand*/)
{
    const EngineRun engine(instance, currentJob->frames);
    play(*currentJob->replay, *currentJob->kept, *currentJob->result);
    return 0;
}

// The device on a headless host with no input and no store, from the
// program's start.
void run(const Job& job, bool trace)
{
    resetEngineGlobals();
    resetGameGlobals();
    resetStoreGlobals();
    device::SilentFeed feed;
    device::HeadlessHost host(&feed);
    device::RunOptions options;
    options.start.trace = trace;
    options.launch.watching = true;  // no store, no instance lock
    currentJob = &job;
    const device::RunEnd end = device::runProgram(host, {playJob, &programResources()}, options);
    currentJob = nullptr;
    if (!end.stopped.empty()) {
        job.result->valid = false;
        job.result->reason = "the game stopped: " + end.stopped;
    }
}

}  // namespace

Result verifyReplay(const std::uint8_t* bytes, std::size_t size, const Options& options)
{
    Result result;
    Replay replay;
    replay_format::Kept kept;
    if (!replay_format::decode(bytes, size, replay, kept, result.reason)) {
        return result;
    }
    if (replay.segments.front().kind != ReplaySegment::NewGame) {
        result.reason = "does not start with a new game";
        return result;
    }
    result.gameType = replay.segments.front().gameType;
    result.level = replay.segments.front().level;
    result.moves = replay.moveCount();
    if (kept.kind == replay_format::Kept::TopTenEntry) {
        result.entryName = entryName(kept.entry);
    }
    run({&replay, &kept, options.frames, &result}, options.trace);
    return result;
}

}  // namespace verify
