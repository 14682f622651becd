/*
 * Counts down failed moves and refills the board when none are left. The true result of
 * addNewGems, a refill too big for the board, passes through countDownAttempts to its caller.
 */
#include "game/rounds.h"

#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/sound_cue.h"
#include "platform/api/clock.h"
#include "resources/resource_ids.h"

namespace {

// Needs at least one empty cell, or the loop never ends; addNewGems limits its drops to the free
// cells for this reason.
BYTE randomEmptyCell()
{
    int cell;
    do {
        cell = crt::rand() % CellCount;
    } while (boardCells[cell] != nullptr);
    return static_cast<BYTE>(cell);
}

// The round after the round of 0 attempts restarts from the colours in play.
BYTE restartedRoundAttempts() { return static_cast<BYTE>(coloursLeft + 6 - 4 * level); }

}  // namespace

BYTE startingAttempts() { return static_cast<BYTE>(12 - 4 * level); }

bool countDownAttempts()
{
    // A round of 2 attempts lasts three failed moves: 2 to 1, 1 to 0, then the refill.
    if (attemptsLeft > 0) {
        --attemptsLeft;
        return false;
    }
    playCue(IDW_NEW_GEMS);
    if (addNewGems(newGemCount)) {
        return true;
    }
    roundAttempts =
        roundAttempts > 0 ? static_cast<BYTE>(roundAttempts - 1) : restartedRoundAttempts();
    attemptsLeft = roundAttempts;
    return false;
}

bool addNewGems(BYTE count)
{
    const int freeCells = CellCount - countGems();
    // With 3 free cells and a count of 5, 3 gems drop and the game ends; an exact fit is no
    // overflow.
    const bool overflows = freeCells < count;
    const int drops = overflows ? freeCells : count;
    for (int i = 0; i < drops; ++i) {
        const BYTE colour = pickColour();  // the colour is drawn before the cell
        spawnBoardGem(randomEmptyCell(), colour);
    }
    runFrames(GrowFrames, 0);
    if (overflows) {
        openGameOverDialog();
    }
    return overflows;
}
