/*
 * Checks the text trace a game writes to standard output: one line for each new game and one for
 * each launched move. traceWanted asks the fixture for the trace, and the tests capture the output
 * around the calls they study. moveLine builds the expected line from the game globals, so it has
 * to run after the move and before anything else changes them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game_fixture.h"
#include "platform/api/clock.h"

namespace {

class MoveTrace : public GameTest {
protected:
    bool traceWanted() const override { return true; }

    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    // The line a move leaves, from the game as it stands after the move.
    static std::string moveLine(int move, int launcher)
    {
        std::ostringstream line;
        // The int casts matter because a BYTE would be streamed as a character and not as a
        // number.
        line << "move " << move << " launcher " << launcher << " score " << score << " attempts "
             << int{attemptsLeft} << "/" << int{roundAttempts} << " colours " << int{coloursLeft}
             << " sides";
        for (int side = 0; side < 4; ++side) {
            line << " " << int{sideColour(side)};
        }
        line << " next";
        for (BYTE next : nextSideColour) {
            line << " " << int{next};
        }
        line << " board " << board();
        return line.str();
    }
};

TEST_F(MoveTrace, NewGameWritesItsSeedAndTheNextColoursItEnteredWith)
{
    testing::internal::CaptureStdout();
    newGame(1, Quadcolor, 2);
    // Copied now because the second newGame draws new colours, while its trace line holds the ones
    // it found on entry.
    const BYTE next[4] = {nextSideColour[0], nextSideColour[1], nextSideColour[2],
                          nextSideColour[3]};
    Sleep(777);
    // Seed 0 stands for the tick count, and the line shows the number used, so the clock is read
    // just before the call.
    const DWORD ticks = GetTickCount();
    newGame(0, Unicolor, 0);
    const std::vector<std::string> written = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], "game seed 1 type 2 level 2 next 0 0 0 0");
    std::ostringstream second;
    second << "game seed " << ticks << " type 1 level 0 next " << int{next[0]} << " "
           << int{next[1]} << " " << int{next[2]} << " " << int{next[3]};
    EXPECT_EQ(written[1], second.str());
}

TEST_F(MoveTrace, EveryLaunchedMoveWritesOneLineWhenItEnds)
{
    newGame();
    // Capture starts after newGame, which writes a line of its own.
    testing::internal::CaptureStdout();
    shoot(21);
    EXPECT_EQ(lines(testing::internal::GetCapturedStdout()),
              std::vector<std::string>{moveLine(1, 21)});
    testing::internal::CaptureStdout();
    // Cell 60 is the middle of the board. Such a tap does not count as a move either, so the next
    // launch is move 2.
    playMove(cellX(60), cellY(60));  // no launcher: no line
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    shoot(24);
    EXPECT_EQ(lines(testing::internal::GetCapturedStdout()),
              std::vector<std::string>{moveLine(2, 24)});
}

TEST_F(MoveTrace, MoveThatEndsTheGameIsWrittenToo)
{
    newGame();
    setAllSideColours(0);
    // Colour 0 fills cells 91, 102 and 113, the foot of column 3. The shot from launcher 3 rests
    // above them on cell 80 and makes four, which empties the board.
    setBoard({"...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...........", "...0.......", "...0.......",
              "...0......."});
    testing::internal::CaptureStdout();
    shoot(3);
    const std::vector<std::string> written = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find(" score 200 "), std::string::npos);
    EXPECT_NE(written[0].find(" board " + std::string(121, '.')), std::string::npos);
}

}  // namespace
