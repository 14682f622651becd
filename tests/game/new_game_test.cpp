/*
 * Checks the state newGame leaves behind: the gems, launchers and counters, the level word, the
 * order of the random draws and the removal of old status messages. Each test starts one or more
 * games and reads the shared globals, often as text through board and sidesText. ReferenceSupply
 * repeats the colour draws on its own, which lets one test predict a whole board from its seed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/status.h"
#include "game_fixture.h"
#include "platform/api/clock.h"
#include "reference_supply.h"

namespace {

using NewGame = GameTest;

// Character i is the colour of launcher i, so the eleven launchers of side s start at position 11
// * s.
std::string sidesText()
{
    std::string sides;
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        sides += static_cast<char>('0' + launcherSlots[launcher]->colour);
    }
    return sides;
}

TEST_F(NewGame, ScattersGemsOnEveryOtherCellAndShowsEveryLauncher)
{
    newGame();
    const std::string cells = board();
    for (int cell = 0; cell < CellCount; ++cell) {
        // Compares two truths, so it fails both for a gem on an odd cell and for a gap on an even
        // one.
        EXPECT_EQ(cells[static_cast<std::size_t>(cell)] != '.', cell % 2 == 0) << cell;
    }
    EXPECT_EQ(boardCells[InFlightSlot], nullptr);
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        EXPECT_EQ(launcherSlots[launcher]->visible, 1);
        EXPECT_EQ(launcherSlots[launcher]->x, launcherX(static_cast<BYTE>(launcher)));
        EXPECT_EQ(launcherSlots[launcher]->y, launcherY(static_cast<BYTE>(launcher)));
        // The sprites have grown to full size and hold there.
        EXPECT_EQ(launcherSlots[launcher]->framePos, 6);
    }
    EXPECT_EQ(lastLauncher, NoLauncher);
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(newGemCount, 4);
    EXPECT_EQ(coloursLeft, 6);
    EXPECT_EQ(gameInProgress, 1);
}

TEST_F(NewGame, LevelSetsTheAttemptsAndSpellsItsName)
{
    struct Case {
        BYTE level;
        BYTE attempts;
        const char* word;
    };
    const Case cases[] = {{0, 12, "NOVICE"}, {1, 8, "EXPERT"}, {2, 4, "MASTER"}};
    // A letter's index here is its offset from LetterEntry, so the order must match the catalogue:
    // N is 5, and the E that ends NOVICE is 2.
    const std::string letters = "ACEIMNOPRSTVX";
    for (const Case& c : cases) {
        newGame(1, Unicolor, c.level);
        EXPECT_EQ(attemptsLeft, c.attempts);
        EXPECT_EQ(roundAttempts, c.attempts);
        for (int j = 0; j < 6; ++j) {
            const Sprite* letter = levelLetterSlots[j];
            ASSERT_NE(letter, nullptr);
            EXPECT_EQ(entryOf(letter), LetterEntry + static_cast<int>(letters.find(c.word[j])));
            EXPECT_EQ(letter->x, 82 + 9 * j);
            EXPECT_EQ(letter->y, 249);
        }
    }
}

TEST_F(NewGame, SameSeedGivesTheSameGameAndSeedZeroTakesTheTickCount)
{
    newGame(1);
    const std::string firstBoard = board();
    const std::string firstSides = sidesText();
    // The move changes the board and uses up draws, so the next newGame(1) has to reset both to
    // match the first game.
    shoot(21);
    newGame(1);
    EXPECT_EQ(board(), firstBoard);
    EXPECT_EQ(sidesText(), firstSides);
    EXPECT_EQ(sidesText(), std::string(44, firstSides[0]));  // Unicolor: one colour

    Sleep(123457);
    // Read right before newGame(0), since the later game seeded with this number matches only if
    // both saw the same tick.
    const DWORD ticks = GetTickCount();
    newGame(0);
    const std::string tickBoard = board();
    newGame(static_cast<int>(ticks));
    EXPECT_EQ(board(), tickBoard);
    EXPECT_NE(tickBoard, firstBoard);
}

// The draws follow the set-up: the side colour, the next colour, then one
// fresh colour per starting gem in cell order.
TEST_F(NewGame, DrawsSideColourNextColourThenOneColourPerGem)
{
    // Draws must be made in the game's own order, as each pick moves the generator on. A fresh
    // colour takes two draws, a repeat one.
    ReferenceSupply supply{1};
    const int side = supply.pick();
    const int next = supply.pick();
    std::string expected(121, '.');
    for (std::size_t cell = 0; cell < expected.size(); cell += 2) {
        // A full streak rules out a repeat, so each gem gets a fresh colour. The coin is still
        // drawn first, which keeps the generator in step.
        supply.streak = 5;
        expected[cell] = static_cast<char>('0' + supply.pick());
    }
    newGame(1);
    EXPECT_EQ(sidesText(), std::string(44, static_cast<char>('0' + side)));
    for (BYTE colour : nextSideColour) {
        EXPECT_EQ(colour, next);
    }
    EXPECT_EQ(board(), expected);
}

TEST_F(NewGame, StartsWithoutTheLastColourMessageOfTheGameBefore)
{
    newGame();
    // Forces the message up through drawStatus, so that there are two sprites for the next newGame
    // to remove. Left behind, they would also raise the sprite count from 121 to 123.
    coloursLeft = 1;
    drawStatus();
    ASSERT_NE(statusLineSlots[0], nullptr);
    newGame();
    EXPECT_EQ(statusLineSlots[0], nullptr);
    EXPECT_EQ(statusLineSlots[1], nullptr);
    // 44 launchers, 61 gems, 6 letters, the score 0, "12-12" and 4 marks.
    EXPECT_EQ(scene.spriteCount, 44 + 61 + 6 + 1 + 5 + 4);
}

TEST_F(NewGame, QuadcolorGivesEachSideItsOwnDraw)
{
    newGame(1, Quadcolor);
    const std::string sides = sidesText();
    for (int side = 0; side < 4; ++side) {
        // Compares a side only with its own first launcher, because two sides may well draw the
        // same colour.
        EXPECT_EQ(sides.substr(static_cast<std::size_t>(11 * side), 11),
                  std::string(11, sides[static_cast<std::size_t>(11 * side)]));
    }
}

}  // namespace
