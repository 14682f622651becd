// Rounds: a failed move spends an attempt; when a round's attempts are used
// up new gems drop onto the board and a shorter round begins.
#pragma once

#include "platform/api/types.h"

// Attempts a new game grants at the level: 12, 8, 4.
BYTE startingAttempts();
// Spends an attempt of a failed move or ends the round with a refill. True
// when the refill overflowed and ended the game.
bool countDownAttempts();
// Drops gems of random colours on random empty cells. When fewer cells are
// empty it fills them, opens the game-over dialog and returns true.
bool addNewGems(BYTE count);
