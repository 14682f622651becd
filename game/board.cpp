/*
 * Turns cell and launcher numbers into scene positions and shooting lines, and keeps the arrays of
 * sprite pointers through which the game finds its sprites. A null entry in boardCells means an
 * empty cell, and that alone decides the gem count and which launchers may shoot. The arrays must
 * be allocated before anything is spawned, and updateLaunchers needs all 44 launchers in their
 * slots.
 */
#include "game/board.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"

Sprite** boardCells;
Sprite** launcherSlots;
Sprite** scoreDigitSlots;
Sprite** attemptDigitSlots;
Sprite** nextColourSlots;
Sprite** levelLetterSlots;
Sprite** statusLineSlots;

namespace {

constexpr int CellPitch = 16;
constexpr int BoardEdge = 32;
constexpr int FirstGemCentre = 39;
// Hidden launchers wait one step short of full size, so that showing one
// again redraws it at once.
constexpr WORD HiddenLauncherFrame = 5;

// Holds the address of the pointer variable, since the arrays themselves are allocated later. An
// array added to the table is allocated, cleared and freed with the rest.
struct SlotArray {
    Sprite*** slots;
    int size;
};

constexpr SlotArray slotArrays[] = {
    {&boardCells, BoardCellSlots},       {&launcherSlots, LauncherCount},
    {&scoreDigitSlots, ScoreDigitSlots}, {&attemptDigitSlots, AttemptDigitSlots},
    {&nextColourSlots, NextColourSlots}, {&levelLetterSlots, LevelLetterSlots},
    {&statusLineSlots, StatusLineSlots},
};

// One side of launchers, place k = 0..10 along it: every value is
// base + perPlace * k.
struct Side {
    int x, xPerPlace;
    int y, yPerPlace;
    int first, firstPerPlace;
    int last, lastPerPlace;
    signed char step;
    signed char dx, dy;
};

// Launcher 14 is side 1, place 3: it stands at (231, 39 + 16 * 3 = 87), and its line enters at
// cell 10 + 11 * 3 = 43, goes on to 42 and ends at 33. Bottom and left places count backwards, so
// the numbering runs clockwise.
constexpr Side sides[SideCount] = {
    {39, 16, 7, 0, 0, 1, 110, 1, +11, 0, +2},         // top, shooting down
    {231, 0, 39, 16, 10, 11, 0, 11, -1, -2, 0},       // right, shooting left
    {199, -16, 231, 0, 120, -1, 10, -1, -11, 0, -2},  // bottom, shooting up
    {7, 0, 199, -16, 110, -11, 120, -11, +1, +2, 0},  // left, shooting right
};

const Side& sideOf(BYTE launcher)
{
    return sides[launcher < LauncherCount ? launcher / LaunchersPerSide : SideCount - 1];
}
int placeOf(BYTE launcher) { return launcher % LaunchersPerSide; }

bool occupied(int cell) { return boardCells[cell] != nullptr; }

void hideLauncher(Sprite* launcher)
{
    hideSprite(launcher);
    setFrame(launcher, HiddenLauncherFrame);
}

}  // namespace

void allocateSlotArrays()
{
    for (const SlotArray& array : slotArrays) {
        *array.slots = new Sprite*[array.size]();
    }
}

void releaseSlotArrays()
{
    for (const SlotArray& array : slotArrays) {
        delete[] * array.slots;
        *array.slots = nullptr;
    }
}

void clearSlotArrays()
{
    for (const SlotArray& array : slotArrays) {
        for (int i = 0; i < array.size; ++i) {
            (*array.slots)[i] = nullptr;
        }
    }
}

LauncherLine launcherLine(BYTE launcher)
{
    const Side& side = sideOf(launcher);
    const int k = placeOf(launcher);
    const int first = side.first + side.firstPerPlace * k;
    return {static_cast<BYTE>(first),
            static_cast<BYTE>(first + side.step),
            static_cast<BYTE>(side.last + side.lastPerPlace * k),
            side.step,
            side.dx,
            side.dy};
}

SHORT cellX(int cell)
{
    return static_cast<SHORT>(FirstGemCentre + CellPitch * (cell % BoardSide));
}
SHORT cellY(int cell)
{
    return static_cast<SHORT>(FirstGemCentre + CellPitch * (cell / BoardSide));
}

// Measures from the board's edge, so a gem up to 7 pixels before a cell's centre or 8 past it
// still counts as on that cell. (119, 119) gives 87 / 16 = 5 both ways, cell 60.
int cellAt(SHORT x, SHORT y)
{
    const auto row = static_cast<BYTE>((y - BoardEdge) / CellPitch);
    const auto column = static_cast<BYTE>((x - BoardEdge) / CellPitch);
    return row * BoardSide + column;
}

SHORT launcherX(BYTE launcher)
{
    const Side& side = sideOf(launcher);
    return static_cast<SHORT>(side.x + side.xPerPlace * placeOf(launcher));
}

SHORT launcherY(BYTE launcher)
{
    const Side& side = sideOf(launcher);
    return static_cast<SHORT>(side.y + side.yPerPlace * placeOf(launcher));
}

bool launcherMayShoot(BYTE launcher)
{
    const LauncherLine line = launcherLine(launcher);
    return !(occupied(line.firstCell) && occupied(line.secondCell));
}

int countGems()
{
    int gems = 0;
    // Stops before InFlightSlot, which may still point to a gem already at rest on a cell and
    // would count it twice.
    for (int cell = 0; cell < CellCount; ++cell) {
        gems += occupied(cell) ? 1 : 0;
    }
    return gems;
}

void spawnLauncher(BYTE launcher, BYTE colour)
{
    spawnSprite(launcherSlots, launcher, scene, catalogue[LauncherGemEntry + colour], 1,
                launcherX(launcher), launcherY(launcher));
}

void spawnBoardGem(BYTE cell, BYTE colour)
{
    spawnSprite(boardCells, cell, scene, catalogue[BoardGemEntry + colour], 1, cellX(cell),
                cellY(cell));
}

BYTE currentSideColour(int side)
{
    return static_cast<BYTE>(launcherSlots[LaunchersPerSide * side]->colour);
}

void updateLaunchers()
{
    bool anyMayShoot = false;
    for (BYTE launcher = 0; launcher < LauncherCount; ++launcher) {
        if (launcherMayShoot(launcher)) {
            showSprite(launcherSlots[launcher]);
            anyMayShoot = true;
        } else {
            hideLauncher(launcherSlots[launcher]);
        }
    }
    // Tested after the loop, so that every launcher is already shown or hidden when the modal
    // dialog opens.
    if (!anyMayShoot) {
        openGameOverDialog();
    }
}
