// The program's game-over dialog for the rules. It is alone in its file so
// that a test can link a game-over dialog of its own in its place.
#include "game/application.h"
#include "shell/dialogs.h"

void openGameOverDialog() { runGameOverDialog(); }
