// Plays a replay with the game's own rules, one step at a time: each
// segment set up as the game was (a new game on its seed, or the saved game
// rebuilt on the seed it was given), then each of its moves through
// playMove. The verifier and the watched replay share it.
#pragma once

#include <cstddef>
#include <string>

#include "game/replay_log.h"

struct ReplayPosition {
    std::size_t segment = 0;
    std::size_t move = 0;  // of the segment; its start is played before move 0
    bool segmentStarted = false;
};

enum class ReplayStep {
    Played,
    Finished,  // every step of the replay was played
    Refused,   // the step cannot be played; the reason says why
};

// Needs the engine started for mainWindow and no game on the board before
// the first step. Every segment after the first resumes the first one's
// game, at its type and level, before its end, from where the moves before
// it left it; a move needs a game that has not ended and a launcher that
// may shoot.
ReplayStep playReplayStep(const Replay& replay, ReplayPosition& position, std::string& reason);

// In place of the game-over dialog while a replay plays: the game has ended,
// and a save made while the dialog was open kept the board as it was then
// (the move's last steps had not run).
void noteReplayedGameEnded();
// Whether a record's game bytes are the replayed game's: as it is now, or,
// once it has ended, as a save in its game-over dialog kept it (earlier
// versions kept a game closed there as the game in progress).
bool isReplayedGame(const BYTE* game);
