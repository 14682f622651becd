// In place of the program's game-over dialog (shell/game_over.cpp): the real
// dialog opens, counted, and is answered with Return, as is the name dialog
// that follows when the score enters the level's table.
#include "game/application.h"
#include "game_fixture.h"
#include "shell/dialogs.h"
#include "store/top_ten.h"

int gameOverDialogs;

void openGameOverDialog()
{
    ++gameOverDialogs;
    GameTest::pressKeyWhenWaiting(VK_RETURN);
    if (scoreEntersTopTen()) {
        GameTest::pressKeyWhenWaiting(VK_RETURN);
    }
    runGameOverDialog();
}
