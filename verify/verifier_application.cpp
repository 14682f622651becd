// What the rules need of an application, for the verifier: a main window
// of its own, nothing shown, and a game-over dialog that only notes the end.
#include "game/application.h"
#include "store/replay_player.h"

HINSTANCE appInstance;
HWND mainWindow;
HWND menuBar;

void showScene() {}
void blackenTopStrip() {}
bool confirmLosingGame(HWND /*owner*/) { return true; }
void openGameOverDialog() { noteReplayedGameEnded(); }
