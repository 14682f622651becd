/*
 * Rebuilds a saved game from its record bytes: the counters first, then launchers and gems, then
 * what follows from them, such as the colours still in play. Colour bytes out of range are
 * corrected as they are read. resumeSavedGame also logs the resumed game for its replay, while a
 * replay calls resumeGame directly; both must get the same game from the same bytes and seed.
 */
#include "store/resume.h"

#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/new_game.h"
#include "game/replay_log.h"
#include "game/status.h"
#include "platform/api/device.h"
#include "store/bytes.h"
#include "store/replay_keeping.h"
#include "store/saved_state.h"
#include "store/stats_keeping.h"

namespace {

constexpr BYTE LastColour = ColourCount - 1;

// A record from disk may hold any byte: a cell is a colour or empty, a side
// carries a colour, each corrected to the nearest such value.
BYTE cellByte(const BYTE* game, int cell)
{
    const BYTE value = game[record::Cells + cell];
    return value > record::EmptyCell ? record::EmptyCell : value;
}

BYTE settledColour(const BYTE* game, int offset)
{
    const BYTE value = game[offset];
    return value > LastColour ? LastColour : value;
}

BYTE sideColour(const BYTE* game, int side)
{
    return settledColour(game, record::SideColours + side);
}

void buildBoard(const BYTE* game)
{
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(game, cell);
        if (colour != record::EmptyCell) {
            spawnBoardGem(static_cast<BYTE>(cell), colour);
        }
    }
}

// Adds to coloursLeft and newGemCount, so resumeGame must reset both first. A colour is present
// when a gem or a side has it; if two colours are gone, newGemCount grows by twice RefillGrowth.
void deriveColours(const BYTE* game)
{
    int gems[ColourCount] = {};
    for (int cell = 0; cell < CellCount; ++cell) {
        const BYTE colour = cellByte(game, cell);
        if (colour != record::EmptyCell) {
            ++gems[colour];
        }
    }
    for (int colour = 0; colour < ColourCount; ++colour) {
        bool present = gems[colour] > 0;
        for (int side = 0; side < SideCount; ++side) {
            present = present || sideColour(game, side) == colour;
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
    for (int offset = 0; offset < record::GameSize; ++offset) {
        if (loadedRecord[offset] != 0) {
            return true;
        }
    }
    return false;
}

void resumeSavedGame()
{
    // Clears the ended mark before the rebuild, which may itself end the game; clearing it later
    // would hide that end.
    noteGameStarted();
    // Read once, so that the logged seed is the one the game is rebuilt on.
    const DWORD seed = GetTickCount();
    logResumedGame(savedGameReplay(), loadedRecord, seed);
    // Before the game is rebuilt: rebuilding a game that cannot go on ends it.
    countGameResumed();
    resumeGame(loadedRecord, seed);
}

void resumeGame(const BYTE* game, DWORD seed)
{
    colourStreak = StreakLimit;
    lastLauncher = NoLauncher;
    score = getU32(game + record::Score);
    attemptsLeft = game[record::AttemptsLeft];
    roundAttempts = game[record::RoundAttempts];
    // Seeded before anything is built, so that random draws during the rebuild repeat when a
    // replay uses the same seed.
    crt::srand(seed);

    clearSlotArrays();
    for (BYTE& cleared : colourCleared) {
        cleared = 0;
    }
    coloursLeft = 0;
    newGemCount = StartingNewGemCount;

    BYTE sides[SideCount];
    for (int side = 0; side < SideCount; ++side) {
        sides[side] = sideColour(game, side);
    }
    buildLaunchers(sides);
    buildBoard(game);
    spellLevelWord();
    deriveColours(game);
    for (int side = 0; side < SideCount; ++side) {
        nextSideColour[side] = settledColour(game, record::NextSideColours + side);
    }

    drawStatus();
    updateLaunchers();
    runFrames(GrowFrames, 0);
    showScene();
    // Set last because putKeptGame reads the board once this is set; until a first game is
    // complete, a save copies loadedRecord instead.
    gameInProgress = 1;
    traceResume(static_cast<unsigned>(seed));
}
