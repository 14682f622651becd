#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game/rounds.h"
#include "game_fixture.h"
#include "platform/api/clock.h"
#include "reference_supply.h"
#include "resources/resource_ids.h"

namespace {

class Rounds : public GameTest {
protected:
    // Colour 0 alone is left, with no attempt: three gems of it in column 3
    // and a lone one on cell 110.
    static void lastColourWithoutAttempts()
    {
        newGame();
        setBoard({"...........", "...........", "...........", "...........", "...........",
                  "...........", "...........", "...0.......", "...0.......", "...0.......",
                  "0.........."});
        setAllSideColours(0);
        for (int colour = 1; colour < 6; ++colour) {
            colourCleared[colour] = 1;
        }
        coloursLeft = 1;
        attemptsLeft = 0;
    }
};

TEST_F(Rounds, NoviceCountsDownTwelveThenDropsGemsAndGrantsEleven)
{
    newGame();
    EXPECT_EQ(attemptsLeft, 12);
    EXPECT_EQ(roundAttempts, 12);
    for (int failed = 1; failed <= 12; ++failed) {
        EXPECT_FALSE(countDownAttempts());
        EXPECT_EQ(attemptsLeft, 12 - failed);
    }
    EXPECT_EQ(countGems(), 61);
    EXPECT_FALSE(countDownAttempts());
    EXPECT_EQ(countGems(), 61 + 4);
    EXPECT_EQ(attemptsLeft, 11);
    EXPECT_EQ(roundAttempts, 11);
    EXPECT_EQ(cues().back(), static_cast<unsigned>(IDW_NEW_GEMS));
}

TEST_F(Rounds, RoundAfterTheRoundOfNoAttemptsRestartsFromTheColoursLeft)
{
    struct Case {
        BYTE level;
        BYTE colours;
        BYTE restart;
    };
    const Case cases[] = {{0, 2, 8}, {0, 6, 12}, {1, 3, 5}, {1, 6, 8}, {2, 2, 0}, {2, 5, 3}};
    for (const Case& c : cases) {
        newGame(1, Unicolor, c.level);
        roundAttempts = 0;
        attemptsLeft = 0;
        coloursLeft = c.colours;
        EXPECT_FALSE(countDownAttempts());
        EXPECT_EQ(roundAttempts, c.restart) << int{c.level} << " " << int{c.colours};
        EXPECT_EQ(attemptsLeft, c.restart) << int{c.level} << " " << int{c.colours};
    }
}

// Each dropped gem draws its colour first, then cells until one is empty.
TEST_F(Rounds, RefillDrawsEachGemsColourBeforeItsCell)
{
    newGame();
    crt::srand(5);
    colourStreak = StreakLimit;
    ReferenceSupply supply{5};
    std::string expected = board();
    for (int gem = 0; gem < 8; ++gem) {
        const int colour = supply.pick();
        std::size_t cell;
        do {
            cell = static_cast<std::size_t>(supply.draw() % 121);
        } while (expected[cell] != '.');
        expected[cell] = static_cast<char>('0' + colour);
    }
    EXPECT_FALSE(addNewGems(8));
    EXPECT_EQ(board(), expected);
}

TEST_F(Rounds, MasterWithTwoColoursAtRoundZeroDropsGemsOnEveryFailure)
{
    newGame(1, Unicolor, 2);
    roundAttempts = 0;
    attemptsLeft = 0;
    coloursLeft = 2;
    for (int failed = 1; failed <= 3; ++failed) {
        EXPECT_FALSE(countDownAttempts());
        EXPECT_EQ(countGems(), 61 + 4 * failed);
        EXPECT_EQ(attemptsLeft, 0);
    }
}

// Column 0 is empty but for what the shot leaves; no two neighbours share a
// colour, so nothing is ever removed.
std::vector<std::string> fullBoardButColumnZero()
{
    std::vector<std::string> rows;
    for (int row = 0; row < 11; ++row) {
        std::string line = ".";
        for (int column = 1; column < 11; ++column) {
            line += static_cast<char>('0' + (row + 2 * column) % 6);
        }
        rows.push_back(line);
    }
    return rows;
}

TEST_F(Rounds, RefillThatDoesNotFitFillsTheBoardAndEndsTheGameOnce)
{
    newGame();
    setBoard(fullBoardButColumnZero());
    attemptsLeft = 0;
    const BYTE roundBefore = roundAttempts;
    newGemCount = 12;  // ten cells are left after the shot
    shoot(0);
    EXPECT_EQ(countGems(), 121);
    EXPECT_EQ(gameOverDialogs, 1);
    EXPECT_EQ(roundAttempts, roundBefore);  // the move stopped at the refill
    EXPECT_EQ(attemptsLeft, 0);

    // The launchers were not updated after the refill: a tap on one still
    // shown finds both its cells taken, and its shot would have nowhere to
    // rest. The finished board takes no shot.
    const std::string finished = board();
    for (BYTE launcher : {BYTE{0}, BYTE{32}, BYTE{33}, BYTE{40}}) {
        ASSERT_EQ(launcherSlots[launcher]->visible, 1) << int{launcher};
        shoot(launcher);
        EXPECT_EQ(lastLauncher, 0) << int{launcher};
    }
    EXPECT_EQ(board(), finished);
    EXPECT_EQ(gameOverDialogs, 1);
}

TEST_F(Rounds, RefillThatFillsTheBoardExactlyEndsTheGameThroughTheLaunchers)
{
    newGame();
    setBoard(fullBoardButColumnZero());
    attemptsLeft = 0;
    const BYTE roundBefore = roundAttempts;
    newGemCount = 10;
    shoot(0);
    EXPECT_EQ(countGems(), 121);
    EXPECT_EQ(gameOverDialogs, 1);
    EXPECT_EQ(roundAttempts, roundBefore - 1);  // the move went on to its end
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        EXPECT_EQ(launcherSlots[launcher]->visible, 0) << launcher;
    }
}

TEST_F(Rounds, OneColourLeftWithNoAttemptsEndsTheGameOnAFailedMoveOnly)
{
    lastColourWithoutAttempts();
    shoot(5);  // a lone gem on cell 115: nothing removed
    EXPECT_EQ(gameOverDialogs, 1);
    EXPECT_EQ(countGems(), 5);  // no gems dropped

    gameOverDialogs = 0;
    shoot(3);  // completes four in column 3
    EXPECT_EQ(gameOverDialogs, 0);
    EXPECT_EQ(score, 100u);
}

// A tap made while the last failed move animated is handed to the window by
// the game-over dialog's loop; it plays no second move and opens no second
// dialog.
TEST_F(Rounds, TapQueuedDuringTheLastFailedMoveOpensNoSecondDialog)
{
    lastColourWithoutAttempts();
    queueTapOn(7);
    shoot(5);
    EXPECT_EQ(gameOverDialogs, 1);
    EXPECT_EQ(countGems(), 5);
    EXPECT_EQ(lastLauncher, 5);
}

}  // namespace
