/*
 * Checks where a launched gem comes to rest, which gem it pushes and how many frames that takes.
 * slideFrom puts a sprite in the in-flight slot and calls slideGem directly, so the slide cases
 * run without the rest of a move; the launch test goes through shoot instead. Board, launchers and
 * clock are shared game state: SetUp starts a new game, and the slide tests replace its gems with
 * setBoard before they slide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game_fixture.h"
#include "platform/api/clock.h"
#include "resources/resource_ids.h"

namespace {

class Slide : public GameTest {
protected:
    struct Result {
        int restingCell;
        int pushedCell;
        DWORD frames;
    };

    // Spawns the gem in flight in front of the launcher, as a launch does,
    // and slides it.
    static Result slideFrom(BYTE launcher, BYTE colour)
    {
        const LauncherLine line = launcherLine(launcher);
        spawnSprite(boardCells, InFlightSlot, scene, catalogue[BoardGemEntry + colour], 1,
                    static_cast<SHORT>(launcherX(launcher) + 8 * line.dx),
                    static_cast<SHORT>(launcherY(launcher) + 8 * line.dy));
        BYTE pushed = NoCell;
        const DWORD start = GetTickCount();
        const int resting = slideGem(line.dx, line.dy, line.step, line.lastCell, pushed);
        // Elapsed ticks become whole frames here; the division drops any remainder.
        return {resting, pushed, (GetTickCount() - start) / frameDelayMs};
    }

    // A board with gems of colour 1 on the given cells.
    static std::vector<std::string> boardWith(const std::vector<int>& cells)
    {
        std::vector<std::string> rows(11, std::string(11, '.'));
        for (int cell : cells) {
            // Cells count row by row, eleven to a row: cell 47 is row 47 / 11 = 4, column 47 % 11
            // = 3.
            rows[static_cast<std::size_t>(cell / 11)][static_cast<std::size_t>(cell % 11)] = '1';
        }
        return rows;
    }

    void SetUp() override
    {
        GameTest::SetUp();
        newGame();
    }
};

TEST_F(Slide, PushesTheLoneGemThatStopsTheSlide)
{
    // Column 3: cells 3, 14, 25, 36 empty, a gem in 47, 58 empty, a gem in 69.
    setBoard(boardWith({47, 69}));
    // Taken before the slide, so that the later check proves the same sprite moved to 58 and not
    // just a gem of the same colour.
    Sprite* blocker = boardCells[47];
    const Result result = slideFrom(3, 0);
    EXPECT_EQ(result.restingCell, 47);
    EXPECT_EQ(result.pushedCell, 58);
    EXPECT_EQ(result.frames, 8u * (4 + 1));  // four cells of slide, one of push
    // The resting gem stands in two slots at once, its board cell and the in-flight slot.
    EXPECT_EQ(boardCells[47], boardCells[InFlightSlot]);
    EXPECT_EQ(boardCells[58], blocker);
    EXPECT_EQ(blocker->x, cellX(58));
    EXPECT_EQ(blocker->y, cellY(58));
    EXPECT_EQ(boardCells[69]->colour, 1);
}

TEST_F(Slide, RestsWhereTheLineEndsOrAGemIsBacked)
{
    struct Case {
        const char* what;
        BYTE launcher;
        std::vector<int> gems;
        int resting;
        int pushed;
    };
    // Launcher 25 shoots up column 7, through cells 117, 106, 95 and so on to 7. With gems on 117
    // and 40, the first is pushed up to 51, where 40 stops it, and the shot rests behind it on 62.
    const Case cases[] = {
        {"empty column, downward", 0, {}, 110, NoCell},
        {"empty row, leftward", 15, {}, 44, NoCell},
        {"empty column, upward", 25, {}, 7, NoCell},
        {"empty row, rightward", 35, {}, 98, NoCell},
        {"backed gem is not pushed", 3, {47, 58}, 36, NoCell},
        {"gem on the last cell is not pushed", 3, {113}, 102, NoCell},
        {"gem in the first cell pushed to the last", 3, {3}, 102, 113},
        {"upward push stops at a gem", 25, {117, 40}, 62, 51},
        {"leftward push from the first cell", 15, {54}, 45, 44},
    };
    for (const Case& c : cases) {
        setBoard(boardWith(c.gems));
        const Result result = slideFrom(c.launcher, 0);
        EXPECT_EQ(result.restingCell, c.resting) << c.what;
        EXPECT_EQ(result.pushedCell, c.pushed) << c.what;
        EXPECT_EQ(boardCells[c.resting], boardCells[InFlightSlot]) << c.what;
        // NoCell stands for no pushed gem and is not a cell to look up.
        if (c.pushed != NoCell) {
            EXPECT_EQ(boardCells[c.pushed]->colour, 1) << c.what;
        }
    }
}

TEST_F(Slide, LaunchShrinksTheLauncherAndGrowsTheShotInFrontOfIt)
{
    // A new game leaves odd cells empty, so cell 5 gives the shot at least one cell of slide. The
    // frame count is a lower bound because shoot plays the whole move.
    const DWORD start = GetTickCount();
    shoot(5);
    EXPECT_EQ(lastLauncher, 5);
    EXPECT_EQ(cues().front(), static_cast<unsigned>(IDW_CLICK));
    // The shot went down column 5 and rests on the board.
    EXPECT_EQ(boardCells[InFlightSlot]->x, cellX(5));
    // At least the 10 launch frames and a cell of slide ran.
    EXPECT_GE((GetTickCount() - start) / frameDelayMs, 10u + 8u);
}

}  // namespace
