// Rebuilding the game kept in the saved record.
#pragma once

// Expects a scene without sprites; sets gameInProgress as its last step.
void resumeSavedGame();
