#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/groups.h"
#include "game_fixture.h"
#include "resources/resource_ids.h"

namespace {

TEST(GroupSearch, JoinsOnlyOrthogonalNeighboursWithinARow)
{
    struct Case {
        const char* what;
        std::vector<int> cells;  // cells of colour 2; the rest empty
        int start;
        int size;
    };
    const Case cases[] = {
        {"row end does not join the next row", {10, 11}, 10, 1},
        {"row start does not join the row above's end", {10, 11}, 11, 1},
        {"diagonal neighbours do not join", {0, 12, 24}, 12, 1},
        {"a line across rows joins", {3, 14, 25, 36}, 25, 4},
        {"an L joins", {110, 111, 112, 99, 88}, 88, 5},
        {"an empty start is no group", {1, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        BYTE snapshot[121];
        std::memset(snapshot, EmptyCellColour, sizeof snapshot);
        for (int cell : c.cells) {
            snapshot[cell] = 2;
        }
        EXPECT_EQ(measureGroup(snapshot, static_cast<BYTE>(c.start), 2), c.size) << c.what;
    }
}

TEST(GroupSearch, OtherColoursStopTheGroupAndVisitedCellsAreMarked)
{
    BYTE snapshot[121];
    std::memset(snapshot, EmptyCellColour, sizeof snapshot);
    snapshot[50] = 1;
    snapshot[51] = 1;
    snapshot[52] = 3;
    snapshot[53] = 1;
    EXPECT_EQ(measureGroup(snapshot, 50, 1), 2);
    EXPECT_EQ(snapshot[50], EmptyCellColour);
    EXPECT_EQ(snapshot[51], EmptyCellColour);
    EXPECT_EQ(snapshot[52], 3);
    EXPECT_EQ(snapshot[53], 1);
    EXPECT_EQ(measureGroup(snapshot, 52, 1), 0);
}

TEST(GroupSearch, PointsGrowWithTheGemsRemovedTogether)
{
    const DWORD points[] = {100, 150, 210, 280, 360, 450, 550, 660, 780};
    for (BYTE n = 4; n <= 12; ++n) {
        EXPECT_EQ(movePoints(n), points[n - 4]) << int{n};
    }
}

// Every colour keeps a lone gem in the bottom row, so no colour retires and
// scores stay as the move made them.
const char* const everyColourRow = "0.1.2.3.4.5";

class Removal : public GameTest {
protected:
    static int boardGemsInScene()
    {
        int gems = 0;
        for (int i = 0; i < scene.spriteCount; ++i) {
            const int entry = entryOf(scene.spriteList[i]);
            gems += entry >= BoardGemEntry && entry < BoardGemEntry + 6 ? 1 : 0;
        }
        return gems;
    }

    void SetUp() override
    {
        GameTest::SetUp();
        newGame();
        setAllSideColours(0);
    }
};

TEST_F(Removal, ShotCompletingALineOfThreeRemovesFourAndScores100)
{
    // The shot down column 3 stops on 69, on top of three gems of its colour.
    setBoard({"...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...0.......", "...0.......", "...0.......",
              everyColourRow});
    const BYTE attemptsBefore = attemptsLeft;
    shoot(3);
    EXPECT_EQ(score, 100u);
    EXPECT_EQ(attemptsLeft, attemptsBefore);
    for (int cell : {69, 80, 91, 102}) {
        EXPECT_EQ(boardCells[cell], nullptr) << cell;
    }
    // The removed gems have played their vanishing and freed themselves.
    EXPECT_EQ(boardGemsInScene(), countGems());
    const std::vector<unsigned> played = cues();
    EXPECT_NE(std::find(played.begin(), played.end(), unsigned{IDW_GEMS_REMOVED}), played.end());
}

TEST_F(Removal, GroupOfThreeRemovesNothingAndCostsAnAttempt)
{
    setBoard({"...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...........", "...0.......", "...0.......",
              "0.1.2.3.4.5"});
    const BYTE attemptsBefore = attemptsLeft;
    shoot(3);
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(attemptsLeft, attemptsBefore - 1);
    EXPECT_EQ(gemsOfColour(0), 4);
}

TEST_F(Removal, ShotAndPushedGemGroupsScoreTogether)
{
    // The shot (colour 0) pushes the colour-1 gem of cell 25 to 36, where
    // the colour-2 gem of 47 stops it, and rests on 25 beside three gems of
    // its colour; the pushed gem joins four of its own.
    setBoard({"...........", "...........", "0001.......", "....1111...", "...2.......",
              "...........", "...........", "...........", "...........", "...........",
              everyColourRow});
    shoot(3);
    EXPECT_EQ(score, 450u);
    EXPECT_EQ(board().substr(22, 22), std::string(22, '.'));
    EXPECT_EQ(boardCells[47]->colour, 2);
}

TEST_F(Removal, PushedGroupAloneMakesTheMoveSuccessful)
{
    setBoard({"...........", "...........", "...1.......", "....111....", "...2.......",
              "...........", "...........", "...........", "...........", "...........",
              everyColourRow});
    const BYTE attemptsBefore = attemptsLeft;
    shoot(3);
    EXPECT_EQ(score, 100u);
    EXPECT_EQ(attemptsLeft, attemptsBefore);
    EXPECT_EQ(boardCells[25]->colour, 0);  // the shot stays
}

TEST_F(Removal, PushedGemOfTheShotsColourCountsOnce)
{
    setBoard({"...........", "...........", "...0.......", "....00.....", "...2.......",
              "...........", "...........", "...........", "...........", "...........",
              everyColourRow});
    shoot(3);
    EXPECT_EQ(score, 100u);  // one group of four, not two
    EXPECT_EQ(gemsOfColour(0), 1);
}

// The board's last gems: three of colour 0 in column 3, which the shot of
// launcher 3 completes.
const std::vector<std::string> lastThreeGems = {
    "...........", "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...0.......", "...0.......", "...0......."};

TEST_F(Removal, EmptyingTheBoardDoublesTheScoreOnceAndEndsTheGame)
{
    setBoard(lastThreeGems);
    const BYTE newGemsBefore = newGemCount;
    shoot(3);
    EXPECT_EQ(countGems(), 0);
    EXPECT_EQ(score, 200u);
    EXPECT_EQ(gameOverDialogs, 1);
    // No colour was retired by the last removal.
    EXPECT_EQ(colourCleared[0], 0);
    EXPECT_EQ(newGemCount, newGemsBefore);
}

// The game-over dialog's loop hands over the taps made while the move
// animated; the finished board takes none of them.
TEST_F(Removal, TapQueuedDuringTheLastRemovalLeavesTheFinishedBoard)
{
    setBoard(lastThreeGems);
    queueTapOn(5);
    shoot(3);
    EXPECT_EQ(gameOverDialogs, 1);
    EXPECT_EQ(score, 200u);
    EXPECT_EQ(countGems(), 0);
    EXPECT_EQ(lastLauncher, 3);
}

}  // namespace
