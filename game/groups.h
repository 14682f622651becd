// Groups: gems of one colour joined through their four orthogonal
// neighbours, never across a row's end or diagonally.
#pragma once

#include "engine/sprite.h"
#include "platform/api/types.h"

// Byte copy of the board, a colour or EmptyCellColour a cell. Meaningful
// only during one measurement, which overwrites what it visits.
extern BYTE boardSnapshot[121];

constexpr BYTE RemovalThreshold = 4;

void snapshotBoard();
// Size of the group of that colour through the cell (0 when the cell is not
// of that colour); its cells are left marked empty in the snapshot.
BYTE measureGroup(BYTE* snapshot, BYTE cell, BYTE colour);
// Starts every gem of the group vanishing and empties their slots at once.
void removeGroup(Sprite** cells, BYTE cell, BYTE colour);
// Removes the group through an occupied cell when it has RemovalThreshold
// gems or more; returns the number removed (0 when it is smaller).
BYTE resolveGroupAt(BYTE cell);
// Points of one move that removed n gems together: 5 n (n + 1).
DWORD movePoints(BYTE removed);
