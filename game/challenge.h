// A daily challenge's game: played at the challenge's game type, level and
// seed and recorded in its replay, while the player's own type and level
// wait. They come back at the next new game; the saved record keeps them,
// and the game it held, all along: a challenge's game is never saved.
#pragma once

#include "platform/api/types.h"

// True when a challenge waits for its game (launch::waitingChallenge).
bool challengeWaiting();
// Starts the waiting challenge's game in place of a new game of the
// player's; false, doing nothing, when none waits.
bool startChallengeGame();
// From a challenge's game's start to the next new game.
bool challengeOnBoard();
// The player's own game type and level: gameType and level but while a
// challenge's game is on the board.
BYTE playerGameType();
BYTE playerLevel();
// A new game of the player's: their type and level come back.
void leaveChallenge();
// The player chose a type and level while the challenge's game was on the
// board: those are theirs from now on.
void keepOptionsAfterChallenge();
// As at program start: no challenge on the board.
void resetChallenge();
