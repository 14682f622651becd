// Watching a replay (the host's --replay): the replay's game plays again in
// the main window at the game's own speed, one step a posted message. The
// player's taps and menu commands do nothing, and the store is neither
// read nor written: no save, no top ten.
#pragma once

#include "platform/api/types.h"
#include "platform/api/windows.h"

// wParam, lParam: unused. Plays the next step of the replay watched.
constexpr UINT MSG_REPLAY_STEP = WM_APP + 3;

// Whether this run shows a replay.
bool watchingReplay();
// Starts showing it; false, after one line on standard error, when the
// bytes are not a replay.
bool startWatching();
void handleReplayStep();

// The shell's watched replay as at program start: none.
void resetWatching();
