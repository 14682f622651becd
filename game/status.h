// The status area under the board: score, attempts counter, the next colour
// of each side, and the last-colour message over the board.
#pragma once

#include "platform/api/types.h"

// The status line's frame, drawn at run time: the width of the screen, one
// line of the dialog font.
constexpr SHORT StatusLineWidth = 240;
constexpr SHORT StatusLineHeight = 13;

// The score places show at most this value; a larger score is shown capped.
constexpr DWORD ShownScoreLimit = 99999999;

// Rebuilds the whole area from the game state and runs one frame step.
void drawStatus();
