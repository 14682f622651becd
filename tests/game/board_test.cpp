/*
 * Checks the board's geometry, which launchers are shown for a given board, and which taps count
 * as a shot. The 121 cells are numbered row by row, 11 to a row, and 44 launchers surround them.
 * The launcher tests begin with newGame, except the one about tapping before any game, and most
 * then lay out a board with setBoard, whose strings hold a digit for a gem and a dot for an empty
 * cell. Results are read from the game's shared state, such as the launcher sprites and the last
 * launcher used.
 */
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game_fixture.h"
#include "resources/resource_ids.h"

namespace {

TEST(Geometry, CellAtMapsGemCentresAndCellEdges)
{
    struct Case {
        SHORT x, y;
        int cell;
    };
    // Cells are 16 pixels wide and start at 32, with gem centres at 39. So 47 still falls in
    // column 0 and 48 in column 1, and (48, 48) is 11 * 1 + 1 = 12.
    const Case cases[] = {{39, 39, 0}, {199, 39, 10}, {39, 199, 110}, {199, 199, 120},
                          {47, 47, 0}, {48, 48, 12},  {48, 32, 1},    {32, 32, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(cellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    }
}

TEST(Geometry, LauncherPositionsRunClockwise)
{
    struct Case {
        BYTE launcher;
        SHORT x, y;
    };
    // Eleven to a side: 0 to 10 along the top, 11 to 21 down the right, 22 to 32 leftwards along
    // the bottom and 33 to 43 up the left.
    const Case cases[] = {{0, 39, 7},     {10, 199, 7},  {11, 231, 39}, {21, 231, 199},
                          {22, 199, 231}, {32, 39, 231}, {33, 7, 199},  {43, 7, 39}};
    for (const Case& c : cases) {
        EXPECT_EQ(launcherX(c.launcher), c.x) << int{c.launcher};
        EXPECT_EQ(launcherY(c.launcher), c.y) << int{c.launcher};
    }
}

TEST(Geometry, LauncherLinesRunFromTheirSideAcrossTheBoard)
{
    struct Case {
        BYTE launcher;
        int first, second, last, step;
    };
    // The last cell lies ten steps past the first. Launcher 15 is on the right at row 4: it starts
    // at 4 * 11 + 10 = 54, steps by -1 and ends at 44.
    const Case cases[] = {
        {0, 0, 11, 110, 11},    {3, 3, 14, 113, 11},    {10, 10, 21, 120, 11},
        {11, 10, 9, 0, -1},     {15, 54, 53, 44, -1},   {22, 120, 109, 10, -11},
        {25, 117, 106, 7, -11}, {33, 110, 111, 120, 1}, {43, 0, 1, 10, 1},
    };
    for (const Case& c : cases) {
        const LauncherLine line = launcherLine(c.launcher);
        EXPECT_EQ(line.firstCell, c.first) << int{c.launcher};
        EXPECT_EQ(line.secondCell, c.second) << int{c.launcher};
        EXPECT_EQ(line.lastCell, c.last) << int{c.launcher};
        EXPECT_EQ(line.step, c.step) << int{c.launcher};
    }
}

using Launchers = GameTest;

TEST_F(Launchers, StartingBoardLeavesEveryLauncherShown)
{
    newGame();
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        EXPECT_EQ(launcherSlots[launcher]->visible, 1) << launcher;
    }
}

// A launcher is hidden only if both the first and second cell of its line are occupied. Cell 0
// starts two lines: downwards 11 backs it, but to the right cell 1 is empty, so launcher 43 stays.
TEST_F(Launchers, OnlyABackedFirstCellHidesALauncher)
{
    newGame();
    setBoard({"0.........1",  // cell 0 backed by 11: launcher 0 hidden, 43 shown
              "0.2........",  // 13 occupied with 2 empty: launcher 2 shown
              "...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "..........3",
              "..........4"});  // 120 backed by 109: launcher 22 hidden
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        const bool hidden = launcher == 0 || launcher == 22;
        EXPECT_EQ(launcherSlots[launcher]->visible, hidden ? 0 : 1) << launcher;
    }
    // A hidden launcher waits one step short of full size.
    EXPECT_EQ(launcherSlots[0]->framePos, 5);
    EXPECT_EQ(gameOverDialogs, 0);
}

TEST_F(Launchers, FullBoardHidesEveryLauncherAndEndsTheGame)
{
    newGame();
    // With every cell filled, each line has its first two cells occupied, which leaves no launcher
    // to shoot from.
    setBoard(std::vector<std::string>(11, "01234501234"));
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        EXPECT_EQ(launcherSlots[launcher]->visible, 0) << launcher;
    }
    EXPECT_EQ(gameOverDialogs, 1);
}

TEST_F(Launchers, TapHitsWithinSevenPixelsOfAShownLauncher)
{
    struct Case {
        int dx, dy;
        bool hits;
    };
    // Launchers along a side are 16 pixels apart, so a tap 8 pixels to either side is just as far
    // from the neighbour and hits neither.
    const Case cases[] = {{7, 7, true},  {-7, -7, true}, {7, -7, true}, {8, 0, false},
                          {0, 8, false}, {-8, 0, false}, {0, -8, false}};
    for (const Case& c : cases) {
        newGame();
        const BYTE launcher = 5;
        playMove(static_cast<SHORT>(launcherX(launcher) + c.dx),
                 static_cast<SHORT>(launcherY(launcher) + c.dy));
        EXPECT_EQ(lastLauncher, c.hits ? launcher : NoLauncher) << c.dx << "," << c.dy;
    }
}

TEST_F(Launchers, TapBeforeTheFirstGameDoesNothing)
{
    shoot(0);
    EXPECT_EQ(boardCells[InFlightSlot], nullptr);
    EXPECT_TRUE(cues().empty());
}

TEST_F(Launchers, TapOnHiddenLauncherOrBoardDoesNothing)
{
    newGame();
    setBoard({"0..........", "0..........", "...........", "...........", "...........",
              "...........", "...........", "...........", "...........", "...........",
              "..........."});
    // Taken after the board is laid out, so that only the effect of the two taps is compared.
    const BYTE attemptsBefore = attemptsLeft;
    const std::string boardBefore = board();
    const std::size_t cuesBefore = cues().size();
    shoot(0);                        // hidden: cells 0 and 11 are occupied
    playMove(cellX(60), cellY(60));  // the middle of the board
    EXPECT_EQ(lastLauncher, NoLauncher);
    EXPECT_EQ(attemptsLeft, attemptsBefore);
    EXPECT_EQ(board(), boardBefore);
    EXPECT_EQ(cues().size(), cuesBefore);
}

}  // namespace
