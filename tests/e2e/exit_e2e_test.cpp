// Every way out of the program saves the state exactly once and ends the loop.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "resources/resource_ids.h"
#include "store/saved_state.h"
#include "tests/e2e/e2e_support.h"

namespace {

int saves;

}  // namespace

// In place of the program's saveState (store/saving.cpp): each call is
// counted, and nothing is written.
void saveState() { ++saves; }

namespace {

using namespace e2e;

// The window closed during a move: the close queues while the move animates
// and must survive the input drain at the move's end.
enum class WayOut {
    ExitCommand,
    OkButton,
    WindowClosed,
    ClosedDuringAGame,
    ClosedDuringAMove,
    ClosedDuringTheDemo,
};

std::vector<driver::Step> stepsFor(WayOut way)
{
    switch (way) {
    case WayOut::ExitCommand: return chooseMenuItem(true, IDM_EXIT);
    case WayOut::OkButton: return {{"title", titleUp, tapOk()}};
    case WayOut::WindowClosed: return {{"title", titleUp, driver::close()}};
    case WayOut::ClosedDuringAGame:
        return join({{{"title", titleUp, driver::call([] {})}},
                     chooseMenuItem(true, IDM_NEW_GAME),
                     {{"game", gameOnScreen, driver::close()}}});
    case WayOut::ClosedDuringAMove:
        return join(
            {{{"title", titleUp, driver::call([] {})}},
             chooseMenuItem(true, IDM_NEW_GAME),
             {{"game", gameOnScreen, tapLauncher(3)}, {"moving", nullptr, driver::close()}}});
    case WayOut::ClosedDuringTheDemo:
        return {{"title", titleUp, driver::tap(30, 275)},
                {"demo", [] { return demoRunning && demoPosition >= 1; }, driver::close()}};
    }
    return {};
}

std::string wayOutName(const ::testing::TestParamInfo<WayOut>& param)
{
    constexpr const char* names[] = {"ExitCommand",       "OkButton",
                                     "WindowClosed",      "ClosedDuringAGame",
                                     "ClosedDuringAMove", "ClosedDuringTheDemo"};
    return names[static_cast<int>(param.param)];
}

class Exit : public ::testing::TestWithParam<WayOut> {};

TEST_P(Exit, SavesOnceAndEndsTheLoop)
{
    saves = 0;
    const driver::RunResult result = driver::runProgram(gameProgram(), stepsFor(GetParam()));
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(saves, 1);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Exit,
                         ::testing::Values(WayOut::ExitCommand, WayOut::OkButton,
                                           WayOut::WindowClosed, WayOut::ClosedDuringAGame,
                                           WayOut::ClosedDuringAMove, WayOut::ClosedDuringTheDemo),
                         wayOutName);

}  // namespace
