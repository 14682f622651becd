/*
 * Checks how gem colours are drawn, how the launchers of each side are recoloured, and how a
 * colour that has left the board is retired. The rules keep their state in program globals such as
 * colourStreak, lastColour, nextSideColour and colourCleared, so a test sets the ones it depends
 * on before it runs the rule. Expected random colours come either from ReferenceSupply, seeded
 * like crt::srand, or from seeding again and replaying pickColour. Launchers are numbered eleven
 * to a side in the order top, right, bottom, left, so launcher / 11 gives the side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "platform/api/clock.h"
#include "reference_supply.h"
#include "resources/resource_ids.h"

namespace {

TEST(ColourSupply, DrawsTheCoinFirstAndRepeatsAtMostFiveTimes)
{
    crt::srand(7);
    ReferenceSupply generator{7};
    // A full streak rules out a repeat, so the first call has to draw a fresh colour and the
    // result does not depend on what lastColour held before the test.
    colourStreak = StreakLimit;
    int repeats = 0;
    for (int call = 0; call < 2000; ++call) {
        const BYTE streakBefore = colourStreak;
        const BYTE lastBefore = lastColour;
        const BYTE colour = pickColour();
        // The draw stands left of && so that it is taken on every call, even when the streak is
        // full. With the operands swapped, the generator would fall one number behind pickColour
        // at the first full streak.
        const bool repeat = generator.draw() % 2 == 0 && streakBefore < StreakLimit;
        if (repeat) {
            ASSERT_EQ(colour, lastBefore);
            ASSERT_EQ(colourStreak, streakBefore + 1);
            ++repeats;
        } else {
            // A fresh colour costs a second draw. One draw is enough here only while none of the
            // six colours is retired.
            ASSERT_EQ(colour, generator.draw() % 6) << call;
            // The streak counts coin repeats, not equal colours: a fresh draw that happens to give
            // the last colour again still sets it to 0.
            ASSERT_EQ(colourStreak, 0);
        }
        ASSERT_LE(colourStreak, StreakLimit);
    }
    EXPECT_GT(repeats, 0);
}

TEST(ColourSupply, NeverDrawsARetiredColour)
{
    crt::srand(3);
    // Only colours 1 and 4 stay in play.
    const BYTE cleared[6] = {1, 0, 1, 1, 0, 1};
    for (int c = 0; c < 6; ++c) {
        colourCleared[c] = cleared[c];
    }
    // Without this the first call could repeat lastColour, which may be one of the colours just
    // retired.
    colourStreak = StreakLimit;
    for (int call = 0; call < 500; ++call) {
        const BYTE colour = pickColour();
        ASSERT_TRUE(colour == 1 || colour == 4) << int{colour};
    }
}

class SideColours : public GameTest {
protected:
    // Sides 1, 2, 3, 4 with next colours 5, 0, 1, 2; the right side (launcher
    // 13) was used last and colour 3, the bottom side's, is retired.
    void prepare(BYTE type)
    {
        // The new game comes first because the lines below overwrite colours and globals of a game
        // already set up, and setSideColours writes into its launcher sprites.
        newGame(1, type);
        setSideColours(1, 2, 3, 4);
        const BYTE next[4] = {5, 0, 1, 2};
        for (int side = 0; side < 4; ++side) {
            nextSideColour[side] = next[side];
        }
        colourCleared[3] = 1;
        lastLauncher = 13;
    }

    static std::vector<int> sides()
    {
        return {sideColour(0), sideColour(1), sideColour(2), sideColour(3)};
    }

    static void expectEachSideUniform()
    {
        for (int launcher = 0; launcher < LauncherCount; ++launcher) {
            EXPECT_EQ(launcherSlots[launcher]->colour, sideColour(launcher / 11)) << launcher;
        }
    }

    static void expectNextColoursInPlay()
    {
        for (BYTE next : nextSideColour) {
            EXPECT_EQ(colourCleared[next], 0) << int{next};
        }
    }
};

TEST_F(SideColours, UnicolorAndQuadcolorRecolourEverySide)
{
    for (BYTE type : {Unicolor, Quadcolor}) {
        prepare(type);
        recolourLaunchers();
        EXPECT_EQ(sides(), (std::vector<int>{5, 0, 1, 2})) << int{type};
        expectEachSideUniform();
        expectNextColoursInPlay();
    }
}

TEST_F(SideColours, UnicolorDrawsOneNextColourForAllSides)
{
    prepare(Unicolor);
    recolourLaunchers();
    for (int side = 1; side < 4; ++side) {
        // Comparing with side 0 is enough: a single draw is shared, whatever colour it gives.
        EXPECT_EQ(nextSideColour[side], nextSideColour[0]);
    }
}

TEST_F(SideColours, QuadcolorDrawsFourNextColoursTopToLeft)
{
    prepare(Quadcolor);
    // Seeded after prepare, since starting a game sets its own seed. The streak is filled here and
    // again before the replay, so both sequences begin with a fresh draw and the four picks depend
    // on the seed alone.
    crt::srand(11);
    colourStreak = StreakLimit;
    recolourLaunchers();
    const std::vector<int> drawn = {nextSideColour[0], nextSideColour[1], nextSideColour[2],
                                    nextSideColour[3]};
    crt::srand(11);
    colourStreak = StreakLimit;
    std::vector<int> replayed;
    for (int side = 0; side < 4; ++side) {
        replayed.push_back(pickColour());
    }
    EXPECT_EQ(drawn, replayed);
}

TEST_F(SideColours, MixesRecolourTheUsedSideAndRetiredSidesOnly)
{
    // The right side was used and the bottom side's colour is retired: both
    // take their next colour, the other two keep theirs.
    struct Case {
        BYTE type;
        std::vector<int> expected;
    };
    // From sides 1, 2, 3, 4 the right one changes 2 to its next colour 0 and the bottom one
    // changes 3 to its next colour 1, which gives 1, 0, 1, 4.
    const Case cases[] = {{SmartMix, {1, 0, 1, 4}}, {AdvancedMix, {1, 0, 1, 4}}};
    for (const Case& c : cases) {
        prepare(c.type);
        recolourLaunchers();
        EXPECT_EQ(sides(), c.expected) << int{c.type};
        expectEachSideUniform();
        expectNextColoursInPlay();
    }
}

TEST_F(SideColours, AdvancedMixRedrawsOnlyTheUsedSidesNextColour)
{
    prepare(AdvancedMix);
    recolourLaunchers();
    EXPECT_EQ(nextSideColour[0], 5);
    // The bottom side has just taken colour 1, yet its next colour stays 1: being recoloured for a
    // retired colour does not use up the next colour.
    EXPECT_EQ(nextSideColour[2], 1);
    EXPECT_EQ(nextSideColour[3], 2);
    // The redraw is random and may give the old value 0 again, so only the retired colour can be
    // ruled out.
    EXPECT_NE(nextSideColour[1], 3);
}

TEST_F(SideColours, AdvancedMixRedrawsARetiredNextColour)
{
    prepare(AdvancedMix);
    // The left side was not used and its own colour 4 is in play, so the retired next colour is
    // the only reason to redraw it.
    nextSideColour[3] = 3;  // retired
    recolourLaunchers();
    EXPECT_EQ(nextSideColour[0], 5);
    EXPECT_EQ(nextSideColour[2], 1);
    EXPECT_NE(nextSideColour[3], 3);
}

TEST_F(SideColours, RecolouringKeepsALaunchersPlaceAndAnimation)
{
    prepare(Unicolor);
    // The pointer is taken before the recolouring, so the checks below also show that the same
    // sprite is changed in place. Launcher 13 is on the right side, whose next colour is 0.
    Sprite* launcher = launcherSlots[13];
    setFrame(launcher, 9);
    recolourLaunchers();
    EXPECT_EQ(launcher->colour, 0);
    EXPECT_EQ(launcher->framePos, 10);  // the frame step advanced it once
    EXPECT_EQ(launcher->x, launcherX(13));
    EXPECT_EQ(launcher->y, launcherY(13));
}

TEST_F(SideColours, AdvancedMixStartsFromColourZeroAtProgramStart)
{
    newGame(1, AdvancedMix);
    for (int launcher = 0; launcher < LauncherCount; ++launcher) {
        EXPECT_EQ(launcherSlots[launcher]->colour, 0) << launcher;
    }
    for (BYTE next : nextSideColour) {
        EXPECT_EQ(next, 0);
    }
}

// The checkerboard of a new game with the given colours in turn: no gem
// touches another.
std::vector<std::string> checkerboardWithout(const std::string& colours)
{
    std::vector<std::string> rows(11, std::string(11, '.'));
    // With an odd row width, steps of two shift each row by one column: cell 10 ends row 0 and
    // cell 12 is column 1 of row 1. Cells 0 to 120 give 61 gems, the base of the refill counts
    // below.
    for (int cell = 0, next = 0; cell < 121; cell += 2, ++next) {
        rows[static_cast<std::size_t>(cell / 11)][static_cast<std::size_t>(cell % 11)] =
            colours[static_cast<std::size_t>(next) % colours.size()];
    }
    return rows;
}

using Retirement = GameTest;

TEST_F(Retirement, DoublesTheScoreAndGrowsEveryLaterRefill)
{
    newGame();
    setBoard(checkerboardWithout("01345"));
    score = 50;
    EXPECT_FALSE(checkClearedColours());
    EXPECT_EQ(colourCleared[2], 1);
    EXPECT_EQ(score, 100u);
    EXPECT_EQ(newGemCount, 6);
    EXPECT_EQ(countGems(), 61 + 6);
    EXPECT_EQ(coloursLeft, 5);
    EXPECT_EQ(gemsOfColour(2), 0);
    EXPECT_EQ(cues().back(), static_cast<unsigned>(IDW_COLOUR_RETIRED));

    // Colour 2 is still absent but already retired, so only colour 5 counts now: the score doubles
    // once, from 100 to 200, and the refill grows from 6 to 8.
    setBoard(checkerboardWithout("0134"));
    EXPECT_FALSE(checkClearedColours());
    EXPECT_EQ(colourCleared[5], 1);
    EXPECT_EQ(score, 200u);
    EXPECT_EQ(newGemCount, 8);
    EXPECT_EQ(countGems(), 61 + 8);
    EXPECT_EQ(coloursLeft, 4);
    EXPECT_EQ(gemsOfColour(2) + gemsOfColour(5), 0);
}

TEST_F(Retirement, RetiredNextColourIsRedrawnBeforeTheRefill)
{
    newGame();
    setBoard(checkerboardWithout("01345"));
    for (BYTE& next : nextSideColour) {
        next = 2;
    }
    checkClearedColours();
    for (BYTE next : nextSideColour) {
        EXPECT_NE(next, 2);
    }
    EXPECT_EQ(gemsOfColour(2), 0);
}

// Retiring colour 4 drops gems of colour 5, the last colour in play, which
// had no gem when the colours were counted: colour 5 is retired in the same
// pass and no colour is left to draw from. The game ends there instead of
// searching for ever for a colour to draw.
TEST_F(Retirement, LastColourRetiredEndsTheGameOnce)
{
    newGame();
    // The shot completes four gems of colour 4 in column 3. The bottom row stays behind, so the
    // game does not end by way of an emptied board.
    setBoard({"...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...4.......", "...4.......", "...4.......",
              "0.0.0.0.0.0"});
    for (int colour = 0; colour < 4; ++colour) {
        colourCleared[colour] = 1;
    }
    setAllSideColours(4);
    for (BYTE& next : nextSideColour) {
        next = 4;
    }
    shoot(3);
    EXPECT_EQ(gameOverDialogs, 1);
    // The steps are 100, 200 when colour 4 retires and 400 when colour 5 retires.
    EXPECT_EQ(score, 400u);  // 100 for the move, doubled by each retirement
    for (BYTE cleared : colourCleared) {
        EXPECT_EQ(cleared, 1);
    }
    // These came with the refill for colour 4, when newGemCount was 6 and 5 was the only colour to
    // draw. The second retirement raises the count to 8 but adds no gems.
    EXPECT_EQ(gemsOfColour(5), 6);
    EXPECT_EQ(newGemCount, 8);
    for (BYTE next : nextSideColour) {
        EXPECT_EQ(next, 5);
    }
    // The finished board takes no further move.
    const std::string finished = board();
    shoot(5);
    EXPECT_EQ(board(), finished);
    EXPECT_EQ(gameOverDialogs, 1);
}

}  // namespace
