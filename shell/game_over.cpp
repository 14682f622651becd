// The program's game-over dialog for the rules. It is alone in its file so
// that a test can link a game-over dialog of its own in its place.
#include "game/application.h"
#include "shell/dialogs.h"
#include "shell/watching.h"
#include "store/replay_player.h"

// A replay watched ends on its finished board, with no dialog and no top ten.
void openGameOverDialog()
{
    if (watchingReplay()) {
        noteReplayedGameEnded();
        return;
    }
    runGameOverDialog();
}
