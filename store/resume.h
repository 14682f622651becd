// Rebuilding the game kept in the saved record.
#pragma once

#include "platform/api/types.h"

// Expects a scene without sprites; sets gameInProgress as its last step.
void resumeSavedGame();
// The same from a record's game bytes (record::GameSize of them) on the
// given seed, as a replay rebuilds a resumed game.
void resumeGame(const BYTE* game, DWORD seed);

// False when the game bytes of the loaded record are all zero: a record
// written before any game was once saved, whose board would end at once.
bool savedGameExists();
