/*
 * Finds and removes connected gems of one colour with two recursive fills over the same
 * neighbours. The first counts on a byte copy, so a group that proves too small leaves the board
 * untouched; the second runs on the real slots once the size is known.
 */
#include "game/groups.h"

#include "game/board.h"

BYTE boardSnapshot[121];

namespace {

// Board gems shrink from this position on and free themselves at the end.
constexpr WORD VanishFrame = 7;

// Left, right, up, down: the order both fills visit the neighbours in.
template <typename Visit>
void visitNeighbours(BYTE cell, Visit visit)
{
    // Cell 11 starts a row, so its left neighbour by number, 10, lies at the far end of the row
    // above and must be skipped.
    if (cell % BoardSide != 0) {
        visit(static_cast<BYTE>(cell - 1));
    }
    if (cell % BoardSide != BoardSide - 1) {
        visit(static_cast<BYTE>(cell + 1));
    }
    if (cell >= BoardSide) {
        visit(static_cast<BYTE>(cell - BoardSide));
    }
    if (cell < CellCount - BoardSide) {
        visit(static_cast<BYTE>(cell + BoardSide));
    }
}

}  // namespace

void snapshotBoard()
{
    for (int cell = 0; cell < CellCount; ++cell) {
        const Sprite* gem = boardCells[cell];
        boardSnapshot[cell] = gem != nullptr ? static_cast<BYTE>(gem->colour) : EmptyCellColour;
    }
}

BYTE measureGroup(BYTE* snapshot, BYTE cell, BYTE colour)
{
    // The empty test also stops a call made with EmptyCellColour, which would otherwise match its
    // own marks and never end.
    if (snapshot[cell] == EmptyCellColour || snapshot[cell] != colour) {
        return 0;
    }
    snapshot[cell] = EmptyCellColour;
    BYTE n = 1;
    visitNeighbours(
        cell, [&](BYTE next) { n = static_cast<BYTE>(n + measureGroup(snapshot, next, colour)); });
    return n;
}

void removeGroup(Sprite** cells, BYTE cell, BYTE colour)
{
    Sprite* gem = cells[cell];
    if (gem == nullptr || gem->colour != colour) {
        return;
    }
    setFrame(gem, VanishFrame);
    // Emptied before the neighbours are visited, or two adjacent gems would call each other for
    // ever.
    cells[cell] = nullptr;
    visitNeighbours(cell, [&](BYTE next) { removeGroup(cells, next, colour); });
}

BYTE resolveGroupAt(BYTE cell)
{
    snapshotBoard();
    const auto colour = static_cast<BYTE>(boardCells[cell]->colour);
    const BYTE n = measureGroup(boardSnapshot, cell, colour);
    if (n < RemovalThreshold) {
        return 0;
    }
    removeGroup(boardCells, cell, colour);
    return n;
}

// Grows faster than the count: 9 gems together give 450, while groups of 4 and 5 scored apart
// would give 100 + 150.
DWORD movePoints(BYTE removed) { return 5u * removed * (removed + 1u); }
