// Rebuilding the game kept in the saved record.
#pragma once

// Expects a scene without sprites; sets gameInProgress as its last step.
void resumeSavedGame();

// False when the game bytes of the loaded record are all zero: a record
// written before any game was once saved, whose board would end at once.
bool savedGameExists();
