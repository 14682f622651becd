// The application shell end to end: start-up, the title screen, the menu
// commands and the dialogs, played through taps on the headless host.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "game/move_trace.h"
#include "game/moves.h"
#include "resources/resource_ids.h"
#include "shell/commands.h"
#include "shell/shell_state.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

// A client row inside both title buttons, which span rows 239 to 259; on the screen it is row 276.
constexpr int TitleButtonY = 250;

TEST(TitleScreen, ButtonRegionsIncludeTheirBounds)
{
    struct Case {
        int x;
        int y;
        bool demo;
        bool play;
    };
    // The first two points are opposite corners of DEMO and count as inside; columns 11 and 68 lie
    // just outside it. PLAY has its corners at (179, 239) and (224, 259), with 225 just outside.
    // Row 238 is one above DEMO, row 260 one below PLAY.
    const Case cases[] = {
        {12, 239, true, false},   {67, 259, true, false},  {11, 250, false, false},
        {68, 250, false, false},  {179, 239, false, true}, {224, 259, false, true},
        {225, 250, false, false}, {40, 238, false, false}, {200, 260, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insideDemoButton(c.x, c.y), c.demo) << c.x << "," << c.y;
        EXPECT_EQ(insidePlayButton(c.x, c.y), c.play) << c.x << "," << c.y;
    }
}

TEST(TitleScreen, StartUpShowsTheTitleAndIgnoresTapsElsewhere)
{
    bool checked = false;
    const driver::RunResult result = driver::runProgram(
        gameProgram(), {
                           {"title", titleUp, driver::tap(screenX(120), screenY(TitleButtonY))},
                           {"tap between the buttons did nothing", settled, driver::call([&] {
                                // The tap landed at x 120, between DEMO, which ends at 67, and
                                // PLAY, which starts at 179, so neither a demo nor a game may have
                                // begun.
                                EXPECT_EQ(titleShowing, 1);
                                EXPECT_EQ(demoRunning, 0);
                                EXPECT_EQ(gameInProgress, 0);
                                // Every slot array is empty before the first game.
                                for (int cell = 0; cell < BoardCellSlots; ++cell) {
                                    EXPECT_EQ(boardCells[cell], nullptr);
                                }
                                checked = true;
                            })},
                           {"close", nullptr, driver::close()},
                       });
    expectRunEnded(result);
    EXPECT_TRUE(checked);
    // The title picture is on the screen: its name and board are not black.
    int lit = 0;
    // Rows 40 to 259 lie between the client's first row, 26, and the menu bar at 294, so the bars
    // add nothing to the count.
    for (int y = 40; y < 260; ++y) {
        for (int x = 0; x < 240; ++x) {
            lit += result.pixel(x, y) != 0 ? 1 : 0;
        }
    }
    // 240 columns by 220 rows are 52800 pixels, so more than 13200 of them must not be black.
    EXPECT_GT(lit, 240 * 220 / 4);
}

// The first tap is on DEMO's top left corner. While the demo plays, the frame delay is 50 ms and
// no game counts as in progress; the tap that stops it also starts a game, so the delay becomes 33
// and gameInProgress 1.
TEST(TitleScreen, DemoButtonStartsTheDemoAndATapStopsIt)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        {
            {"title", titleUp, driver::tap(screenX(12), screenY(239))},
            {"demo plays", [] { return demoRunning && frameDelayMs == 50 && gameType == Unicolor; },
             driver::call([] { EXPECT_EQ(gameInProgress, 0); })},
            // The demo never waits for input: the tap queues during a move and is
            // taken at its end.
            {"second demo move", [] { return demoRunning && demoPosition >= 1; }, tapLauncher(5)},
            {"demo stopped", [] { return !demoRunning && gameOnScreen(); }, driver::call([] {
                 EXPECT_EQ(frameDelayMs, 33);
                 EXPECT_EQ(gameInProgress, 1);
             })},
            {"close", nullptr, driver::close()},
        });
    expectRunEnded(result);
    // front() needs at least one sound, so an empty list has to end the test here.
    ASSERT_FALSE(result.sounds.empty());
    EXPECT_EQ(result.sounds.front().resourceId, static_cast<unsigned>(IDW_CLICK));
}

// The pause after a demo move is a Sleep at the end of the move, and the next
// move is posted after it: a posted message comes before input, so a tap made
// in the pause is taken at the end of that next demo move, which it does not
// turn into a move of the new game.
TEST(TitleScreen, ATapInTheDemosPauseEndsItAfterTheNextDemoMove)
{
    // Moves are counted from the value at the tap, so the run's starting count does not matter:
    // with 4 at the tap, the next step waits for 5 and the last one expects 6. The variable
    // outlives the run, so the steps can hold it by reference.
    unsigned movesAtTap = 0;
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        {
            {"title", titleUp, driver::tap(screenX(12), screenY(239))},
            {"pause after the first move", [] { return demoRunning && demoPosition == 1; },
             driver::call([&] {
                 movesAtTap = movesTraced;
                 driver::runningHost().tap(120, 150);
             })},
            {"next move under way", [&] { return movesTraced == movesAtTap + 1 && moveRunning; },
             driver::call([] {
                 // The tap is still queued here: the demo goes on at its own frame delay although
                 // the tap came before this move.
                 EXPECT_EQ(demoRunning, 1);
                 EXPECT_EQ(frameDelayMs, 50);
             })},
            {"demo stopped", [] { return !demoRunning && gameOnScreen(); }, driver::call([&] {
                 EXPECT_EQ(movesTraced, movesAtTap + 2);
                 // Ending the demo used the tap up: a new game is there, but no launcher has been
                 // played in it.
                 EXPECT_EQ(lastLauncher, NoLauncher);
                 EXPECT_EQ(gameInProgress, 1);
             })},
            {"close", nullptr, driver::close()},
        });
    expectRunEnded(result);
}

// With the launcher at client row 10, the first tap is at client row 2, scene row -1, 8 above the
// launcher and out of reach. The second is at client row 17, scene row 14, exactly 7 below it.
// Were client rows taken for scene rows, the first would be 5 away and hit, the second 10 away and
// miss, so the pair proves the offset.
TEST(Commands, ATapReachesTheBoardThreeRowsAboveWhereItLands)
{
    // Top launcher 3 lies at scene y 7 and takes taps 7 pixels around it;
    // the scene starts at client row 3.
    const int launcherClientY = launcherY(3) + 3;
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            {{"just above its reach", gameOnScreen,
              driver::tap(screenX(launcherX(3)), screenY(launcherClientY - 8))},
             {"no move", gameOnScreen, driver::call([] { EXPECT_EQ(lastLauncher, NoLauncher); })},
             {"at the lower edge of its reach", nullptr,
              driver::tap(screenX(launcherX(3)), screenY(launcherClientY + 7))},
             {"moved", [] { return gameOnScreen() && lastLauncher != NoLauncher; },
              driver::call([] { EXPECT_EQ(lastLauncher, 3); })},
             {"close", nullptr, driver::close()}},
        }));
    expectRunEnded(result);
}

// The move on launcher 3 marks this game, so lastLauncher tells whether the same game is still
// there. Cancel must leave the 3 in place; OK must bring a game without a move, where it is
// NoLauncher.
TEST(Commands, NewGameAsksOnlyWhileAGameIsInProgress)
{
    BYTE launcherBefore = 0;
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            {{"first move", gameOnScreen, tapLauncher(3)},
             {"moved", [] { return gameOnScreen() && lastLauncher == 3; },
              driver::call([&] { launcherBefore = lastLauncher; })}},
            chooseMenuItem(true, IDM_NEW_GAME),
            {{"question", [] { return showsControl(IDCANCEL); }, tapControl(IDCANCEL)},
             {"game kept", gameOnScreen,
              driver::call([&] { EXPECT_EQ(lastLauncher, launcherBefore); })}},
            chooseMenuItem(true, IDM_NEW_GAME),
            {{"question again", [] { return showsControl(IDCANCEL); }, tapControl(IDOK)},
             {"new game", [] { return gameOnScreen() && lastLauncher == NoLauncher; },
              driver::call([] { EXPECT_EQ(gameInProgress, 1); })},
             {"close", nullptr, driver::close()}},
        }));
    expectRunEnded(result);
}

TEST(Commands, ContinueLeavesTheGameMenuAtTheFirstPopupAfterTheTitle)
{
    // Asks the menu bar for the Game menu afresh on every call, so it sees the items as they are
    // at that step and needs no Game popup open.
    auto gameMenuHasContinue = [] {
        HMENU menu =
            reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GAME_BUTTON));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (GetMenuItemID(menu, i) == static_cast<UINT>(IDM_CONTINUE)) {
                return true;
            }
        }
        return false;
    };
    // A popup over the title still finds Continue in the Game menu. Once the game is on screen it
    // is the Help popup that opens, and the Game menu, read while that is up, has lost the item
    // without being opened itself.
    const driver::RunResult result = driver::runProgram(
        gameProgram(), join({
                           {{"title", titleUp, tapGameMenu()},
                            {"popup over the title", [] { return openPopup() != nullptr; },
                             driver::call([&] { EXPECT_TRUE(gameMenuHasContinue()); })},
                            {"close the popup", nullptr, driver::tap(120, 150)}},
                           chooseMenuItem(true, IDM_NEW_GAME),
                           {{"game", gameOnScreen, tapHelpMenu()},
                            {"help popup", [] { return openPopup() != nullptr; },
                             driver::call([&] { EXPECT_FALSE(gameMenuHasContinue()); })},
                            {"close the popup", nullptr, driver::tap(120, 150)},
                            {"close", settled, driver::close()}},
                       }));
    expectRunEnded(result);
}

// Cancel must leave the game on screen with no demo begun; OK starts the demo. The tap that stops
// it waits for demoPosition to reach 1, so the demo has got going by then.
TEST(Commands, DemoFromTheMenuAsksDuringAGame)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            chooseMenuItem(true, IDM_DEMO),
            {{"question", [] { return showsControl(IDCANCEL); }, tapControl(IDCANCEL)},
             {"no demo", settled, driver::call([] { EXPECT_EQ(demoRunning, 0); })}},
            chooseMenuItem(true, IDM_DEMO),
            {{"question again", [] { return showsControl(IDCANCEL); }, tapControl(IDOK)},
             {"demo", [] { return demoRunning && demoPosition >= 1; }, driver::tap(120, 150)},
             {"stopped", [] { return !demoRunning && gameOnScreen(); }, driver::close()}},
        }));
    expectRunEnded(result);
}

// A tap on the menu bar while the scene animates: the popup opens whole,
// stays whole while frames are drawn under it, and its item works.
std::vector<Step> menuTapThenTopTen(std::uint64_t& start, std::uint32_t offset)
{
    // Shared by the steps below, which outlive this function's own variables. It first holds the
    // time the popup opened and is then reused for the time the dialog came up.
    auto opened = std::make_shared<std::uint64_t>(0);
    const auto now = [] { return driver::runningHost().virtualTime(); };
    // start is held by reference because an earlier step sets it during the run, after this list
    // was built; a copy would keep 0. With start at 2000 and an offset of 300 the menu is tapped
    // at 2300 or later. The last condition does not call settled, which also asks that the program
    // waits for input: a running demo does not.
    return {
        {"the moment", [&start, offset, now] { return now() >= start + offset; }, tapGameMenu()},
        {"popup open", [] { return openPopup() != nullptr; },
         driver::call([opened, now] { *opened = now(); })},
        {"popup still open later", [opened, now] { return now() >= *opened + 2500; },
         driver::call([] {
             // In the demo, 2500 ms is longer than the one-second pause between moves, so the wait
             // reaches into a move. If the popup has closed by itself, the assert ends this
             // callback before the drawing is compared.
             ASSERT_NE(openPopup(), nullptr);
             EXPECT_TRUE(showsWhole(openPopup()));
         })},
        {"choose", nullptr, tapMenuItem(IDM_TOP_TEN)},
        {"top ten up", [] { return showsControl(IDC_TOPTEN_CODE); },
         driver::call([opened, now] { *opened = now(); })},
        {"top ten still up later", [opened, now] { return now() >= *opened + 2500; },
         driver::call([] {
             EXPECT_TRUE(showsControl(IDC_TOPTEN_CODE));
             // The front window is the dialog here, since showsControl does not accept the main
             // window; its controls are compared along with it.
             EXPECT_TRUE(showsWhole(frontWindow()));
         })},
        {"ok", nullptr, tapOk()},
        {"back at the main window",
         [] { return frontWindow() == mainWindow && openPopup() == nullptr; }, driver::close()},
    };
}

TEST(MenuOverTheScene, OpensWholeAndWorksAtEveryMomentOfTheDemo)
{
    // Every 100 ms of the demo's first six seconds: its first moves and the
    // one-second pauses after them.
    for (std::uint32_t offset = 0; offset <= 6000; offset += 100) {
        // Offsets 0 to 6000 in steps of 100 give 61 separate runs; this adds the offset to the
        // message of a check that fails.
        SCOPED_TRACE(offset);
        std::uint64_t start = 0;
        const driver::RunResult result = driver::runProgram(
            gameProgram(), join({
                               {{"title", titleUp, driver::tap(30, screenY(TitleButtonY))},
                                {"demo", [] { return demoRunning == 1; }, driver::call([&] {
                                     // Offsets count from the step that first sees the demo
                                     // running, not from the start of the program.
                                     start = driver::runningHost().virtualTime();
                                 })}},
                               menuTapThenTopTen(start, offset),
                           }));
        expectRunEnded(result);
    }
}

TEST(MenuOverTheScene, OpensWholeAndWorksAfterAPlayersMove)
{
    // Every 50 ms of a move (it shows for about 860 ms) and just after it.
    for (std::uint32_t offset = 0; offset <= 1000; offset += 50) {
        // Offsets 0 to 1000 in steps of 50 give 21 runs: those up to 850 fall within the move, the
        // rest just after it.
        SCOPED_TRACE(offset);
        std::uint64_t start = 0;
        // The game follows the demo, so that no earlier run's game asks for a confirmation.
        const driver::RunResult result = driver::runProgram(
            gameProgram(),
            join({
                {{"title", titleUp, driver::tap(30, screenY(TitleButtonY))},
                 {"demo", [] { return demoRunning == 1; }, driver::tap(120, 150)},
                 {"game", [] { return gameOnScreen() && demoRunning == 0; }, tapLauncher(3)},
                 {"moving", nullptr,
                  driver::call([&] { start = driver::runningHost().virtualTime(); })}},
                menuTapThenTopTen(start, offset),
            }));
        expectRunEnded(result);
    }
}

// Only the sound is switched, while type and level stay as they were, so no question may come.
// settled proves that: with a question up, the front window would not be the main one.
TEST(OptionsDialog, OkWithoutAChangeAsksNothing)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            {{"before", nullptr, driver::call([] { ASSERT_EQ(gameType, Unicolor); })}},
            chooseMenuItem(true, IDM_OPTIONS),
            {{"options", [] { return showsControl(IDC_UNICOLOR); }, tapControl(IDC_SOUND)},
             {"sound toggled", nullptr, tapOk()},
             {"closed without a question", settled, driver::call([] {
                  // One tap turns the sound from on to off, so the run has to begin with it on.
                  EXPECT_EQ(soundOn, 0);
                  EXPECT_EQ(lastLauncher, NoLauncher);
              })},
             {"close", nullptr, driver::close()}},
        }));
    expectRunEnded(result);
}

// The type changes before the question is answered, and Cancel does not change it back: it returns
// to the dialog with Quadcolor in effect. Unicolor is the type the game began with, so the second
// OK has nothing to ask.
TEST(OptionsDialog, CancelKeepsTheDialogOpenWithTheNewTypeInEffect)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            chooseMenuItem(true, IDM_OPTIONS),
            {{"options", [] { return showsControl(IDC_QUADCOLOR); }, tapControl(IDC_QUADCOLOR)},
             {"quadcolor chosen", nullptr, tapOk()},
             {"question", [] { return showsControl(IDCANCEL); }, tapControl(IDCANCEL)},
             {"still open", [] { return showsControl(IDC_QUADCOLOR); },
              driver::call([] { EXPECT_EQ(gameType, Quadcolor); })},
             {"back to unicolor", nullptr, tapControl(IDC_UNICOLOR)},
             {"ok", nullptr, tapOk()},
             {"closed without a question", settled,
              driver::call([] { EXPECT_EQ(gameType, Unicolor); })},
             {"close", nullptr, driver::close()}},
        }));
    expectRunEnded(result);
}

// The move on launcher 3 marks the game. The type is then set from the step, because no button in
// the dialog stands for 0. OK with no type button checked must leave the 0 alone, and the 3 shows
// that no new game began.
TEST(OptionsDialog, ATypeOutsideTheRangeShowsNoneAndIsKeptWithoutAQuestion)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(), join({
                           fromTitleToGame(),
                           {{"a move", gameOnScreen, tapLauncher(3)},
                            {"odd type", [] { return gameOnScreen() && lastLauncher == 3; },
                             driver::call([] { gameType = 0; })}},
                           chooseMenuItem(true, IDM_OPTIONS),
                           {{"options", [] { return showsControl(IDC_UNICOLOR); }, driver::call([] {
                                 HWND dialog = frontWindow();
                                 for (const int id : {IDC_UNICOLOR, IDC_QUADCOLOR, IDC_SMARTMIX,
                                                      IDC_ADVANCED_MIX}) {
                                     EXPECT_EQ(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0),
                                               static_cast<LRESULT>(BST_UNCHECKED));
                                 }
                             })},
                            {"ok", nullptr, tapOk()},
                            {"closed without a question", settled, driver::call([] {
                                 EXPECT_EQ(gameType, 0);
                                 EXPECT_EQ(lastLauncher, 3) << "the game goes on";
                             })},
                            {"close", nullptr, driver::close()}},
                       }));
    expectRunEnded(result);
}

// 7 matches none of the three level buttons, so they all start unchecked. Unlike an odd type, an
// odd level is not kept on OK: it becomes 2, the question comes up, and OK there starts a new
// game.
TEST(OptionsDialog, ALevelOutsideTheRangeBecomesMasterAndAsks)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            fromTitleToGame(),
            {{"odd level", nullptr, driver::call([] { level = 7; })}},
            chooseMenuItem(true, IDM_OPTIONS),
            {{"options", [] { return showsControl(IDC_NOVICE); }, driver::call([] {
                  HWND dialog = frontWindow();
                  for (const int id : {IDC_NOVICE, IDC_EXPERT, IDC_MASTER}) {
                      EXPECT_EQ(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0),
                                static_cast<LRESULT>(BST_UNCHECKED));
                  }
              })},
             {"ok", nullptr, tapOk()},
             {"question", [] { return showsControl(IDCANCEL); }, tapControl(IDOK)},
             {"new master game", [] { return gameOnScreen() && lastLauncher == NoLauncher; },
              driver::call([] { EXPECT_EQ(level, 2); })},
             {"close", nullptr, driver::close()}},
        }));
    expectRunEnded(result);
}

// A step not reached while the options dialog and the question over it are
// open stops the run with the step's message; the next run in the process
// starts as the first one did.
TEST(StoppedRun, InsideTwoModalLoopsFailsTheStepAndLeavesNothingBehind)
{
    const std::vector<Step> titleOnly = {{"title", titleUp, driver::close()}};
    // The picture of this run is what the last run's screen is compared with.
    const driver::RunResult first = driver::runProgram(gameProgram(), titleOnly);
    // The run stops with the options dialog open and the question open over it. The last condition
    // can never hold, and the 1000 ms given with that step is the bound named in the failure.
    const std::vector<Step> steps = join({
        fromTitleToGame(),
        chooseMenuItem(true, IDM_OPTIONS),
        {{"options", [] { return showsControl(IDC_QUADCOLOR); }, tapControl(IDC_QUADCOLOR)},
         {"quadcolor chosen", nullptr, tapOk()},
         {"question", [] { return showsControl(IDCANCEL); }, driver::call([] {})},
         {"never", [] { return false; }, driver::close(), 1000}},
    });
    const driver::RunResult stopped = driver::runProgram(gameProgram(), steps);
    // Steps are numbered from 1, so the last step has the list's size as its number: 4 from the
    // title to the game, 2 for the menu and 4 here make step 10.
    EXPECT_EQ(stopped.failure, "step " + std::to_string(steps.size()) +
                                   " \"never\" was not reached within 1000 ms of virtual time");
    EXPECT_EQ(stopped.exitCode, 1);

    // Takes the same steps as the first run; a window or game state left over from the stopped one
    // could keep the title from showing or change the picture.
    const driver::RunResult again = driver::runProgram(gameProgram(), titleOnly);
    expectRunEnded(again);
    EXPECT_TRUE(again.screen == first.screen) << "the title looks as in the first run";
}

// GoogleTest needs these names to be unique. Whatever is not one of the first two commands is
// called About, so a fourth command needs a branch of its own.
std::string helpDialogName(const ::testing::TestParamInfo<UINT>& param)
{
    return param.param == static_cast<UINT>(IDM_RULES)     ? "Rules"
           : param.param == static_cast<UINT>(IDM_SUPPORT) ? "Support"
                                                           : "About";
}

class HelpDialog : public ::testing::TestWithParam<UINT> {};

// false picks the Help menu. dialogUp asks for no control id, so the same steps serve all three
// dialogs, and titleUp at the end requires the title to be back in front.
TEST_P(HelpDialog, OpensOverTheTitleAndClosesWithOk)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(), join({
                           {{"title", titleUp, driver::call([] {})}},
                           chooseMenuItem(false, GetParam()),
                           {{"dialog", dialogUp, tapOk()}, {"back", titleUp, driver::close()}},
                       }));
    expectRunEnded(result);
}

// Each value becomes a test of its own, such as
// Commands/HelpDialog.OpensOverTheTitleAndClosesWithOk/Rules.
INSTANTIATE_TEST_SUITE_P(Commands, HelpDialog,
                         ::testing::Values(static_cast<UINT>(IDM_RULES),
                                           static_cast<UINT>(IDM_SUPPORT),
                                           static_cast<UINT>(IDM_ABOUT)),
                         helpDialogName);

}  // namespace
