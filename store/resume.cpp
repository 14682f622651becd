#include "store/resume.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/new_game.h"
#include "game/status.h"
#include "platform/api/device.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "store/bytes.h"
#include "store/saved_state.h"

namespace {

// A record from disk may hold any byte: a cell is a colour or empty, a side
// carries a colour.
BYTE cellByte(int cell)
{
    const BYTE value = loadedRecord[record::Cells + cell];
    return value > record::EmptyCell ? record::EmptyCell : value;
}

BYTE sideColour(int side)
{
    const BYTE value = loadedRecord[record::SideColours + side];
    return value > 5 ? 5 : value;
}

void buildBoard()
{
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(cell);
        if (colour != record::EmptyCell) {
            spawnSprite(boardCells, static_cast<WORD>(cell), scene,
                        catalogue[BoardGemEntry + colour], 1, cellX(cell), cellY(cell));
        }
    }
}

void deriveColours()
{
    int gems[6] = {};
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(cell);
        if (colour != record::EmptyCell) {
            ++gems[colour];
        }
    }
    for (int colour = 0; colour < 6; ++colour) {
        bool present = gems[colour] > 0;
        for (int side = 0; side < 4; ++side) {
            present = present || sideColour(side) == colour;
        }
        if (present) {
            ++coloursLeft;
        } else {
            colourCleared[colour] = 1;
            newGemCount = static_cast<BYTE>(newGemCount + 2);
        }
    }
}

}  // namespace

void resumeSavedGame()
{
    colourStreak = 5;
    lastLauncher = 255;
    score = getU32(loadedRecord + record::Score);
    attemptsLeft = loadedRecord[record::AttemptsLeft];
    roundAttempts = loadedRecord[record::RoundAttempts];
    const DWORD seed = GetTickCount();
    crt::srand(seed);

    clearSlotArrays();
    for (BYTE& cleared : colourCleared) {
        cleared = 0;
    }
    coloursLeft = 0;
    newGemCount = 4;

    BYTE sides[4];
    for (int side = 0; side < 4; ++side) {
        sides[side] = sideColour(side);
    }
    buildLaunchers(sides);
    buildBoard();
    spellLevelWord();
    deriveColours();
    for (int side = 0; side < 4; ++side) {
        const BYTE next = loadedRecord[record::NextSideColours + side];
        nextSideColour[side] = next > 5 ? 5 : next;
    }

    drawStatus();
    updateLaunchers();
    runFrames(10, 0);
    showScene();
    gameInProgress = 1;
    traceResume(static_cast<unsigned>(seed));
}
