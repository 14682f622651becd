// The board of 11 x 11 cells, the 44 launchers around it and the sprite-slot
// arrays that hold the game's sprites. Slots are non-owning: every sprite
// belongs to the scene.
#pragma once

#include "engine/sprite.h"
#include "platform/api/types.h"

constexpr int BoardSide = 11;
constexpr int CellCount = 121;
// boardCells[InFlightSlot] holds the gem in flight; it keeps that pointer
// after the gem comes to rest, until the next launch.
constexpr int InFlightSlot = 121;
constexpr int LauncherCount = 44;
constexpr int SideCount = 4;
constexpr int LaunchersPerSide = 11;
constexpr BYTE NoCell = 255;
// Frames run after new gems were spawned (a new game, a refill, a resumed
// game), so that they grow to full size.
constexpr BYTE GrowFrames = 10;
constexpr BYTE EmptyCellColour = 6;

extern Sprite** boardCells;         // 122: cells 0..120, then the gem in flight
extern Sprite** launcherSlots;      // 44
extern Sprite** scoreDigitSlots;    // 8
extern Sprite** attemptDigitSlots;  // 5
extern Sprite** nextColourSlots;    // 4
extern Sprite** levelLetterSlots;   // 6
extern Sprite** statusLineSlots;    // 2

constexpr int BoardCellSlots = 122;
constexpr int ScoreDigitSlots = 8;
constexpr int AttemptDigitSlots = 5;
constexpr int NextColourSlots = 4;
constexpr int LevelLetterSlots = 6;
constexpr int StatusLineSlots = 2;

// Start-up allocates the seven arrays, every slot null; shutdown frees them.
void allocateSlotArrays();
void releaseSlotArrays();
// Sets every slot of all seven arrays to null (setting up a game).
void clearSlotArrays();

// The line a launcher shoots along and how its shot moves: (dx, dy) pixels
// per sub-step, 8 sub-steps a cell.
struct LauncherLine {
    BYTE firstCell;
    BYTE secondCell;
    BYTE lastCell;
    signed char step;
    signed char dx;
    signed char dy;
};
LauncherLine launcherLine(BYTE launcher);

// Scene position of the gem on a cell (its centre).
SHORT cellX(int cell);
SHORT cellY(int cell);
// The cell under a gem centre on the board.
int cellAt(SHORT x, SHORT y);
// Launcher positions; an index past 43 counts as the left side.
SHORT launcherX(BYTE launcher);
SHORT launcherY(BYTE launcher);

// A shot enters unless both the first and the second cell are occupied.
bool launcherMayShoot(BYTE launcher);
// Gems on cells 0..120.
int countGems();

// Spawns launcher i, visible, as the launcher gem of the colour.
void spawnLauncher(BYTE launcher, BYTE colour);
// Spawns a board gem of the colour on the cell, visible, into the cell's slot.
void spawnBoardGem(BYTE cell, BYTE colour);
// The colour a side's launchers carry: that of its first launcher.
BYTE currentSideColour(int side);
// Shows every launcher that may shoot and hides the others; opens the
// game-over dialog when none may.
void updateLaunchers();
