// The end of a game, as the game rules see it.
#pragma once

// Runs the modal game-over dialog (resource 9000) over the main window and
// returns when it has closed. The dialog shows the score, takes a name for
// the top ten and posts MSG_NEW_GAME; it leaves the board as it is.
void openGameOverDialog();
