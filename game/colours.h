// The colour supply, the side colours of the launchers and the retiring of
// colours that have left the board. Every draw goes through crt::rand, in a
// fixed order: the demo replays fixed moves on a fixed seed.
#pragma once

#include "platform/api/types.h"

constexpr int ColourCount = 6;
// pickColour repeats its last colour at most this often in a row; setting
// colourStreak to it forces a fresh draw.
constexpr BYTE StreakLimit = 5;
// Gems a refill drops at the start of a game, and the gems each retired
// colour adds to every later refill.
constexpr BYTE StartingNewGemCount = 4;
constexpr BYTE RefillGrowth = 2;

// A colour not retired, tending to repeat the last one. Needs a colour that
// is not retired; checkClearedColours ends the game before none is left.
BYTE pickColour();
bool anyColourLeft();
// Sets nextSideColour as the game type says.
void chooseSideColours();
// Gives the sides due for it their next colour, runs a frame step and
// chooses the next colours again.
void recolourLaunchers();
// Retires the colours without a gem on the board, counts the colours in
// play. True when that ended the game (a refill overflowed, or the last
// colour was retired); the move then stops.
bool checkClearedColours();
