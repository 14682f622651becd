/*
 * Rebuilds a playable game from the record loaded at start-up. resumeSavedGame restores the
 * counters, empties the slot arrays, creates launchers and gems from the recorded colours, and
 * then works out the colours left and the new-gem count, which the record does not hold.
 */
#include "store/resume.h"

#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/new_game.h"
#include "game/status.h"
#include "platform/api/device.h"
#include "store/bytes.h"
#include "store/saved_state.h"

namespace {

constexpr BYTE LastColour = ColourCount - 1;

// A record from disk may hold any byte: a cell is a colour or empty, a side
// carries a colour, each corrected to the nearest such value.
BYTE cellByte(int cell)
{
    const BYTE value = loadedRecord[record::Cells + cell];
    // Absent (7) also comes out as EmptyCell (6), so a board saved without cells loads as empty.
    return value > record::EmptyCell ? record::EmptyCell : value;
}

BYTE settledColour(int offset)
{
    const BYTE value = loadedRecord[offset];
    return value > LastColour ? LastColour : value;
}

BYTE sideColour(int side) { return settledColour(record::SideColours + side); }

void buildBoard()
{
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(cell);
        if (colour != record::EmptyCell) {
            spawnBoardGem(static_cast<BYTE>(cell), colour);
        }
    }
}

// Only adds to its results, so the caller must first zero coloursLeft and colourCleared and set
// newGemCount to its start. A colour counts as present on a board cell or a current side; with two
// colours missing, newGemCount grows by twice RefillGrowth.
void deriveColours()
{
    int gems[ColourCount] = {};
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(cell);
        if (colour != record::EmptyCell) {
            ++gems[colour];
        }
    }
    for (int colour = 0; colour < ColourCount; ++colour) {
        bool present = gems[colour] > 0;
        for (int side = 0; side < SideCount; ++side) {
            present = present || sideColour(side) == colour;
        }
        if (present) {
            ++coloursLeft;
        } else {
            colourCleared[colour] = 1;
            newGemCount = static_cast<BYTE>(newGemCount + RefillGrowth);
        }
    }
}

}  // namespace

bool savedGameExists()
{
    // Stops at GameSize, because the option bytes beyond it can be non-zero without a game.
    for (int offset = 0; offset < record::GameSize; ++offset) {
        if (loadedRecord[offset] != 0) {
            return true;
        }
    }
    return false;
}

void resumeSavedGame()
{
    // Clears the ended flag, or later saves would leave this game out.
    noteGameStarted();
    colourStreak = StreakLimit;
    lastLauncher = NoLauncher;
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
    newGemCount = StartingNewGemCount;

    BYTE sides[SideCount];
    for (int side = 0; side < SideCount; ++side) {
        sides[side] = sideColour(side);
    }
    buildLaunchers(sides);
    buildBoard();
    spellLevelWord();
    deriveColours();
    for (int side = 0; side < SideCount; ++side) {
        nextSideColour[side] = settledColour(record::NextSideColours + side);
    }

    drawStatus();
    updateLaunchers();
    runFrames(GrowFrames, 0);
    showScene();
    // While this is 0, putKeptGame copies loadedRecord, so a save made during the rebuild keeps
    // the old game and not a half-built board.
    gameInProgress = 1;
    traceResume(static_cast<unsigned>(seed));
}
