/*
 * Plays a decoded replay in the main window as a chain of posted messages. startWatching decodes
 * the host's bytes into the shared replay and posts the first step; handleReplayStep plays one
 * step from the shared position and posts the next. Between steps the message loop runs, so the
 * window still paints and closes.
 */
#include "shell/watching.h"

#include <string>

#include "game/application.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "platform/api/device.h"
#include "platform/api/launch.h"
#include "platform/api/warning.h"
#include "store/replay.h"
#include "store/replay_player.h"

namespace {

Replay watched;
ReplayPosition position;

}  // namespace

bool watchingReplay() { return launch::replayToWatch() != nullptr; }

bool startWatching()
{
    // Needs watchingReplay() to be true, since the pointer is followed unchecked.
    const std::vector<BYTE>& bytes = *launch::replayToWatch();
    replay_format::Kept kept;
    std::string problem;
    if (!replay_format::decode(bytes.data(), bytes.size(), watched, kept, problem)) {
        warning::line("the replay cannot be shown: " + problem);
        return false;
    }
    soundOn = 1;  // as a new store has it
    PostMessageW(mainWindow, WM_PAINT, 0, 0);
    PostMessageW(mainWindow, MSG_REPLAY_STEP, 0, 0);
    return true;
}

void handleReplayStep()
{
    // Read before the step, which may change the position. A step that begins a segment is shown
    // without the pause after it.
    const bool move = position.segmentStarted;
    std::string reason;
    switch (playReplayStep(watched, position, reason)) {
    case ReplayStep::Played:
        showScene();
        if (move) {
            Sleep(PauseBetweenDemoMoves);
        }
        PostMessageW(mainWindow, MSG_REPLAY_STEP, 0, 0);
        break;
    case ReplayStep::Refused: warning::line("the replay stops: " + reason); break;
    // Nothing more is posted, so the chain ends and the last scene stays up until the window is
    // closed.
    case ReplayStep::Finished: break;
    }
}

void resetWatching()
{
    watched = {};
    position = {};
}
