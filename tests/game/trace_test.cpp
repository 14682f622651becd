#include <gtest/gtest.h>

#include <regex>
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
};

TEST_F(MoveTrace, NewGameWritesItsSeedAndTheNextColoursItEnteredWith)
{
    testing::internal::CaptureStdout();
    newGame(1, Quadcolor, 2);
    const BYTE next[4] = {nextSideColour[0], nextSideColour[1], nextSideColour[2],
                          nextSideColour[3]};
    Sleep(777);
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
    testing::internal::CaptureStdout();
    shoot(21);
    playMove(cellX(60), cellY(60));  // no launcher: no line
    shoot(24);
    const std::vector<std::string> written = lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(written.size(), 2u);
    const std::regex shape(
        "move ([0-9]+) launcher ([0-9]+) score ([0-9]+) attempts ([0-9]+)/([0-9]+) colours "
        "([0-9]+) sides [0-5] [0-5] [0-5] [0-5] next [0-5] [0-5] [0-5] [0-5] board "
        "([0-5.]{121})");
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(written[0], fields, shape)) << written[0];
    EXPECT_EQ(fields[1], "1");
    EXPECT_EQ(fields[2], "21");
    ASSERT_TRUE(std::regex_match(written[1], fields, shape)) << written[1];
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[2], "24");
    EXPECT_EQ(fields[3], std::to_string(score));
    EXPECT_EQ(fields[4], std::to_string(attemptsLeft));
    EXPECT_EQ(fields[5], std::to_string(roundAttempts));
    EXPECT_EQ(fields[6], std::to_string(coloursLeft));
    EXPECT_EQ(fields[7], board());
    std::ostringstream sidesAndNext;
    sidesAndNext << "sides " << int{sideColour(0)} << " " << int{sideColour(1)} << " "
                 << int{sideColour(2)} << " " << int{sideColour(3)} << " next "
                 << int{nextSideColour[0]} << " " << int{nextSideColour[1]} << " "
                 << int{nextSideColour[2]} << " " << int{nextSideColour[3]} << " board";
    EXPECT_NE(written[1].find(sidesAndNext.str()), std::string::npos);
}

TEST_F(MoveTrace, MoveThatEndsTheGameIsWrittenToo)
{
    newGame();
    setAllSideColours(0);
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
