/*
 * Checks the self-playing demo: how it starts from the title or the menu, how it goes from one
 * move to the next, and what stops it. The demo runs on posted messages, MSG_NEW_GAME with a seed
 * and MSG_DEMO_MOVE with a launcher, so most tests call one demo function and compare what is then
 * queued. drainMoveInput is the step after a move: it sorts the input that arrived meanwhile, then
 * either stops the demo or posts the next move. The last test dispatches the messages through the
 * fixture's window procedure and plays the whole round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "game/application.h"
#include "game/board.h"
#include "game/colours.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "platform/api/clock.h"
#include "resources/resource_ids.h"
#include "shell/shell_state.h"

namespace {

// Reduces a message to the two fields the tests compare; the comparison and the stream output let
// whole vectors be checked and printed on failure.
struct Posted {
    UINT message;
    WPARAM wParam;
    bool operator==(const Posted& other) const
    {
        return message == other.message && wParam == other.wParam;
    }
};

std::ostream& operator<<(std::ostream& out, const Posted& posted)
{
    return out << posted.message << "(" << posted.wParam << ")";
}

class Demo : public GameTest {
protected:
    // Empties the queue of every window and returns only the messages of the one asked for, so a
    // second call in the same test sees nothing of the first.
    static std::vector<Posted> queued(HWND window)
    {
        std::vector<Posted> messages;
        for (const MSG& message : takeQueue()) {
            if (message.hwnd == window) {
                messages.push_back({message.message, message.wParam});
            }
        }
        return messages;
    }

    // The demo at its position, as drainMoveInput finds it after a move.
    static void demoAt(BYTE position)
    {
        newGame(1);
        // Set after newGame and before the start, so that it is the type the demo saves. A stopped
        // demo can then be recognised by Quadcolor coming back in place of Unicolor.
        gameType = Quadcolor;
        startDemoFromTitle();
        // Drops the new game and first move posted by the start, leaving only what the code under
        // test posts.
        takeQueue();
        demoPosition = position;
    }
};

TEST_F(Demo, StartFromTheTitleSwitchesToUnicolorAndPostsTheFirstMove)
{
    titleShowing = 1;
    gameType = SmartMix;
    startDemoFromTitle();
    EXPECT_EQ(frameDelayMs, 50);
    EXPECT_EQ(gameType, Unicolor);
    EXPECT_EQ(savedGameType, SmartMix);
    EXPECT_EQ(gameInProgress, 0);
    EXPECT_EQ(titleShowing, 0);
    EXPECT_EQ(demoRunning, 1);
    EXPECT_EQ(demoPosition, 0);
    EXPECT_EQ(cues().back(), static_cast<unsigned>(IDW_CLICK));
    // The order matters: the game on seed 1 has to be set up before the first move is played on
    // it.
    EXPECT_EQ(queued(mainWindow),
              (std::vector<Posted>{{WM_PAINT, 0}, {MSG_NEW_GAME, 1}, {MSG_DEMO_MOVE, 21}}));
}

TEST_F(Demo, StartFromTheMenuWithoutAGamePlaysNoSound)
{
    startDemoFromMenu();
    EXPECT_EQ(demoRunning, 1);
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(queued(mainWindow),
              (std::vector<Posted>{{WM_PAINT, 0}, {MSG_NEW_GAME, 1}, {MSG_DEMO_MOVE, 21}}));
}

TEST_F(Demo, MenuAsksFirstDuringAGameAndCancellingKeepsTheGame)
{
    newGame();
    shoot(21);
    const std::string played = board();
    const DWORD playedScore = score;
    // The key is prepared before the call because the question waits for input inside
    // startDemoFromMenu.
    pressKeyWhenWaiting(VK_ESCAPE);  // Cancel
    startDemoFromMenu();
    EXPECT_EQ(demoRunning, 0);
    EXPECT_EQ(gameInProgress, 1);
    EXPECT_EQ(frameDelayMs, 33);
    EXPECT_EQ(board(), played);
    EXPECT_EQ(score, playedScore);
    for (const Posted& posted : queued(mainWindow)) {
        // Private messages start at WM_APP, so ordinary window messages such as a paint may be
        // queued, but neither MSG_NEW_GAME nor MSG_DEMO_MOVE.
        EXPECT_LT(posted.message, WM_APP) << posted;  // no game, no demo move
    }

    pressKeyWhenWaiting(VK_RETURN);  // OK
    startDemoFromMenu();
    EXPECT_EQ(demoRunning, 1);
    EXPECT_EQ(gameInProgress, 0);
}

TEST_F(Demo, InputQueuedDuringAMoveStopsTheDemoOnlyWhenItIsATap)
{
    struct Case {
        const char* what;
        UINT message;
        bool forMenuBar;
        bool stops;
    };
    const Case cases[] = {
        {"tap on the window", WM_LBUTTONDOWN, false, true},
        {"cancel mode", WM_CANCELMODE, false, true},
        {"stylus lifted", WM_LBUTTONUP, false, false},
        {"key press", WM_KEYDOWN, false, false},
        {"tap on the menu bar", WM_LBUTTONDOWN, true, true},
        {"stylus lifted on the menu bar", WM_LBUTTONUP, true, false},
    };
    for (const Case& c : cases) {
        demoAt(4);
        HWND target = c.forMenuBar ? menuBar : mainWindow;
        PostMessageW(target, c.message, 0, 0);
        // Read just before the drain, so the difference below measures only the pause of 1000 ms
        // that a continuing demo makes before its next move.
        const DWORD start = GetTickCount();
        drainMoveInput();
        EXPECT_EQ(demoRunning, c.stops ? 0 : 1) << c.what;
        // Clears what this case left queued, so that it cannot act as input in the next one.
        takeQueue();
        if (c.stops) {
            EXPECT_EQ(frameDelayMs, 33) << c.what;
            EXPECT_EQ(gameType, Quadcolor) << c.what;
        } else {
            EXPECT_EQ(demoPosition, 5) << c.what;
            EXPECT_EQ(GetTickCount() - start, 1000u) << c.what;
        }
    }
}

TEST_F(Demo, DrainKeepsPaintClosePrivateMessagesAndTheMenuBarsTap)
{
    struct Case {
        const char* what;
        bool forMenuBar;
        UINT message;
        std::vector<Posted> window;
        std::vector<Posted> bar;
    };
    // From position 4 a continuing demo moves to 5 and posts demoMoves[5], while a stopped one
    // posts MSG_NEW_GAME with 0 instead. A tap on the menu bar does both: it stops the demo and
    // stays queued for the bar.
    const Case cases[] = {
        {"tap on the window is taken",
         false,
         WM_LBUTTONDOWN,
         {{WM_PAINT, 0}, {MSG_NEW_GAME, 0}},
         {}},
        {"key press is dropped",
         false,
         WM_KEYDOWN,
         {{WM_PAINT, 0}, {MSG_DEMO_MOVE, demoMoves[5]}},
         {}},
        {"closing the window stays queued",
         false,
         WM_CLOSE,
         {{WM_PAINT, 0}, {WM_CLOSE, 0}, {MSG_DEMO_MOVE, demoMoves[5]}},
         {}},
        {"tap on the menu bar stays queued",
         true,
         WM_LBUTTONDOWN,
         {{WM_PAINT, 0}, {MSG_NEW_GAME, 0}},
         {{WM_LBUTTONDOWN, 0}}},
    };
    for (const Case& c : cases) {
        demoAt(4);
        PostMessageW(mainWindow, WM_PAINT, 0, 0);
        PostMessageW(c.forMenuBar ? menuBar : mainWindow, c.message, 0, 0);
        drainMoveInput();
        std::vector<Posted> window;
        std::vector<Posted> bar;
        for (const MSG& message : takeQueue()) {
            if (message.hwnd == mainWindow) {
                window.push_back({message.message, message.wParam});
            } else if (message.hwnd == menuBar) {
                bar.push_back({message.message, message.wParam});
            }
        }
        EXPECT_EQ(window, c.window) << c.what;
        EXPECT_EQ(bar, c.bar) << c.what;
    }
}

TEST_F(Demo, PlayersMoveDropsQueuedInputButKeepsPaintCloseAndPrivateMessages)
{
    newGame();
    PostMessageW(mainWindow, WM_LBUTTONDOWN, 0, 0);
    PostMessageW(mainWindow, WM_PAINT, 0, 0);
    PostMessageW(mainWindow, WM_KEYDOWN, 0, 0);
    PostMessageW(mainWindow, MSG_NEW_GAME, 0, 0);
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    PostMessageW(mainWindow, WM_LBUTTONUP, 0, 0);
    drainMoveInput();
    // The kept messages stay in the order they were posted, with the taps and the key press taken
    // from between them.
    EXPECT_EQ(queued(mainWindow),
              (std::vector<Posted>{{WM_PAINT, 0}, {MSG_NEW_GAME, 0}, {WM_CLOSE, 0}}));
}

TEST_F(Demo, PositionWrapsAtFiftyWithAFreshSeedOneGameFirst)
{
    // Position 49 is the last of the fifty, so the step to 50 becomes 0. The game on seed 1 is
    // posted ahead of the move, or the round would go on with the old board.
    demoAt(49);
    drainMoveInput();
    EXPECT_EQ(demoPosition, 0);
    EXPECT_EQ(queued(mainWindow),
              (std::vector<Posted>{{MSG_NEW_GAME, 1}, {MSG_DEMO_MOVE, demoMoves[0]}}));
}

TEST_F(Demo, TapBetweenMovesStopsTheDemoWithoutPlayingIt)
{
    demoAt(7);
    stopDemoForTap();
    EXPECT_EQ(demoRunning, 0);
    EXPECT_EQ(frameDelayMs, 33);
    EXPECT_EQ(gameType, Quadcolor);
    // The 0 sets this game apart from the demo's own, which is posted with 1.
    EXPECT_EQ(queued(mainWindow), (std::vector<Posted>{{WM_PAINT, 0}, {MSG_NEW_GAME, 0}}));
}

TEST_F(Demo, MoveOfAHiddenLauncherDoesNothingAndPostsNothing)
{
    demoAt(0);
    // Gems fill the top two cells of column 0, the column launcher 0 shoots down. setBoard updates
    // the launchers afterwards, so the move finds this one hidden.
    setBoard({"0..........", "0..........", "...........", "...........", "...........",
              "...........", "...........", "...........", "...........", "...........",
              "..........."});
    playDemoMove(0);
    EXPECT_EQ(lastLauncher, NoLauncher);
    EXPECT_TRUE(queued(mainWindow).empty());
    EXPECT_EQ(demoPosition, 0);
}

// The demo through the message loop, handled as the shell handles its
// messages: 50 moves on seed 1, then the same game again.
TEST_F(Demo, FiftyMovesRemoveGemsRetireAColourAndStartOver)
{
    gameType = Quadcolor;
    startDemoFromTitle();
    std::vector<std::string> boards;
    std::vector<DWORD> scores;
    bool retired = false;
    std::size_t seen = 0;
    // Fifty moves make one round; the 51st is the first move of the next and is needed for the
    // comparison with move 0.
    while (boards.size() < 51) {
        // One message at a time, so that each board is recorded right after its move. An empty
        // queue means the demo has stalled and fails the test instead of looping for ever.
        ASSERT_EQ(pumpMessages(1), 1) << "the demo stopped after " << boards.size() << " moves";
        // Paints are dispatched too but not recorded, so without this check the last move would be
        // counted again after each of them.
        if (handled().size() > seen) {
            seen = handled().size();
            if (handled().back().message == MSG_DEMO_MOVE) {
                boards.push_back(board());
                scores.push_back(score);
                // Gathered move by move, because a new game has already begun by the end of the
                // loop.
                retired = retired || std::any_of(std::begin(colourCleared), std::end(colourCleared),
                                                 [](BYTE cleared) { return cleared != 0; });
            }
        }
    }
    EXPECT_GT(scores[49], 0u);
    EXPECT_TRUE(retired);
    EXPECT_EQ(boards[50], boards[0]);
    EXPECT_EQ(scores[50], scores[0]);
    EXPECT_EQ(gameType, Unicolor);
    EXPECT_EQ(gameInProgress, 0);
    EXPECT_EQ(demoRunning, 1);
    EXPECT_EQ(gameOverDialogs, 0);
}

}  // namespace
