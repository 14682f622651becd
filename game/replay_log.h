// The replay of the game on the board, kept as it is played: what it started
// from, each move's launcher, and each time it was resumed from the saved
// record. The store writes it beside the saved state; store/replay.h holds
// its file format.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/types.h"

// The saved record's game bytes, which a resumed game is rebuilt from.
constexpr int ResumedGameSize = 135;
// Bounds of every replay, in memory and in a file: a game that outgrows
// them has no replay.
constexpr std::size_t MaxReplaySegments = 64;
constexpr std::size_t MaxReplayMoves = 20000;

struct ReplaySegment {
    enum Kind : BYTE {
        NewGame = 1,
        Resumed = 2,
    };
    BYTE kind = NewGame;
    BYTE gameType = 1;
    BYTE level = 0;
    DWORD seed = 0;
    // Moves the trace had counted before the segment (its "move N" lines
    // go on from there).
    DWORD tracedBefore = 0;
    // A new game: the side colours carried over from before it (the
    // launchers of an Advanced Mix game start with them).
    BYTE nextSides[4] = {};
    // A resumed game: the record's game bytes it was rebuilt from.
    BYTE game[ResumedGameSize] = {};
    std::vector<BYTE> moves;  // launchers 0..43
};

// The daily challenge a game was played for: its number and its UTC day
// (days since 1970); number 0 for a game of no challenge.
struct ReplayChallenge {
    DWORD id = 0;
    DWORD day = 0;
};

struct Replay {
    ReplayChallenge challenge;
    std::vector<ReplaySegment> segments;
    std::size_t moveCount() const;
};

// The current game's replay; no segments when the game on the board has none
// (it outgrew the bounds, or it was resumed from a record without one).
extern Replay currentReplay;

// Called by startNewGame before it changes anything; the replay records the
// challenge logChallengeOfNextGame gave, if any.
void logNewGame(DWORD seed);
void logChallengeOfNextGame(ReplayChallenge challenge);
// A saved game rebuilt from the record's game bytes on a new seed: `before`
// is the replay of the game up to its save, empty when there is none.
void logResumedGame(Replay before, const BYTE* game, DWORD seed);
// A move that launched a gem, logged before it is resolved, so that the
// replay is whole when the move ends the game.
void logMove(BYTE launcher);
