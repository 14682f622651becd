// A move: a launcher shoots a gem that slides into the board, pushing a lone
// gem ahead, and everything that follows until the next idle moment.
#pragma once

#include "platform/api/types.h"

// Set while a move runs.
extern bool moveRunning;

// Whether the launcher may play a move now: it is shown, its shot can enter
// and a colour is left to draw.
bool launcherPlayable(BYTE launcher);
// Plays the move of the shown launcher within 7 pixels of the scene point;
// anywhere else nothing happens. Returns when the move has been animated,
// resolved and drawn.
void playMove(SHORT x, SHORT y);
// Moves the gem in flight (boardCells[InFlightSlot], at its spawn position)
// along its line until it rests; returns the resting cell. pushedCell takes
// the cell a pushed gem came to rest on and is untouched when none was.
int slideGem(signed char dx, signed char dy, signed char step, BYTE lastCell, BYTE& pushedCell);
