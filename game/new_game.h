// Setting up a game from a random seed.
#pragma once

#include "platform/api/types.h"

// Seed 0 takes the daily challenge when one was given (launch::takeChallenge:
// its seed, type and level, the player's own back for the game after it),
// else the shared seed when one was given (launch::takeSharedSeed), else the
// tick count. Needs the slot arrays, the scene and the catalogue.
void startNewGame(int seed);
// The game of that seed, whatever its value: the same seed, game type and
// starting nextSideColour always give the same board and launcher colours.
void startGameOnSeed(unsigned seed);
// Frees every sprite of the scene.
void emptyScene();
// Builds the 44 launchers, each side in its colour (top, right, bottom, left).
void buildLaunchers(const BYTE sideColours[4]);
// Spells the level's name into levelLetterSlots; other levels spell nothing.
void spellLevelWord();
