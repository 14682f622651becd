// Desktop habits in the real program: Escape in menus, message boxes and
// dialogs, the pointer's hover over an open menu, a click beside it, and a
// minimised window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/windows.h"
#include "platform/device/screen.h"
#include "resources/resource_ids.h"
#include "shell/shell_state.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

// Asks for the host to be waiting for input too, so that the key, tap or hover of a step goes to a
// menu that is ready for it.
bool popupUp() { return openPopup() != nullptr && driver::runningHost().waitingForInput(); }

// Opening the menu a second time and choosing from it shows that Escape left nothing behind that
// would block the menu or its items.
TEST(Escape, ClosesAnOpenMenuThatThenOpensAndWorksAgain)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        {
            {"title", titleUp, tapGameMenu()},
            {"popup", popupUp, driver::key(VK_ESCAPE)},
            {"closed", titleUp, tapGameMenu()},
            {"popup again", popupUp, tapMenuItem(IDM_TOP_TEN)},
            {"top ten", [] { return dialogUp() && showsControl(IDC_TOPTEN_CODE); }, tapOk()},
            {"back", titleUp, driver::close()},
        });
    expectRunEnded(result);
}

TEST(Escape, CancelsTheQuestionBeforeANewGame)
{
    // Set in the "moved" step, once launcher 3 has been played, and compared after Escape; the
    // steps run inside runProgram, so the local outlives the lambdas that refer to it.
    BYTE launcherBefore = NoLauncher;
    const driver::RunResult result = driver::runProgram(
        gameProgram(), join({
                           fromTitleToGame(),
                           {{"move", gameOnScreen, tapLauncher(3)},
                            {"moved", [] { return gameOnScreen() && lastLauncher == 3; },
                             driver::call([&] { launcherBefore = lastLauncher; })}},
                           chooseMenuItem(true, IDM_NEW_GAME),
                           {{"question", [] { return dialogUp() && showsControl(IDCANCEL); },
                             driver::key(VK_ESCAPE)},
                            {"game kept", gameOnScreen, driver::call([&] {
                                 // A game just started has NoLauncher here, so finding launcher 3
                                 // still recorded shows that the same game goes on and was not
                                 // replaced by a new one.
                                 EXPECT_EQ(lastLauncher, launcherBefore);
                                 EXPECT_EQ(gameInProgress, 1);
                             })},
                            {"close", nullptr, driver::close()}},
                       }));
    expectRunEnded(result);
}

// In a dialog with the navigation bar's "ok", Escape does what "ok" does:
// the Options dialog keeps a changed sound setting (its Cancel would not).
TEST(Escape, DoesWhatTheNavigationBarsOkDoesInADialog)
{
    // Sound starts at 1 and the tap switches it off, so a 0 after Escape means the dialog kept the
    // change; a cancelled dialog would leave 1. The rules dialog has no setting to check, so there
    // Escape only has to close it and bring the title back.
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            {{"title", titleUp, driver::call([] { ASSERT_EQ(soundOn, 1); })}},
            chooseMenuItem(true, IDM_OPTIONS),
            {{"options", [] { return dialogUp() && showsControl(IDC_SOUND); },
              tapControl(IDC_SOUND)},
             {"sound toggled", dialogUp, driver::key(VK_ESCAPE)},
             {"closed, kept", titleUp, driver::call([] { EXPECT_EQ(soundOn, 0); })}},
            chooseMenuItem(false, IDM_RULES),
            {{"rules", dialogUp, driver::key(VK_ESCAPE)}, {"closed", titleUp, driver::close()}},
        }));
    expectRunEnded(result);
}

// The rules text scrolls a page at a time with Page Down and Page Up, and
// goes to its ends with End and Home.
TEST(RulesText, ScrollsAPageAtATimeWithThePageKeys)
{
    const auto firstLine = [] {
        // The message gives the zero-based index of the top visible line, so 0 means the text is
        // at its start.
        return SendMessageW(GetDlgItem(frontWindow(), IDC_RULES_TEXT), EM_GETFIRSTVISIBLELINE, 0,
                            0);
    };
    const auto shows = [&](LRESULT line) {
        // The line is captured by value because the parameter is gone by the time the returned
        // condition runs; firstLine can be captured by reference, as it lives until the test ends.
        return [&, line] { return dialogUp() && firstLine() == line; };
    };
    // Both distances are measured during the run, so the test does not depend on the length of the
    // text or the height of the control. End comes first because the furthest top line, last,
    // limits the second Page Down. With page 10 and last 40 the top line goes 10, 20, then back to
    // 10; with last 15 it goes 10, 15, then back to 5.
    LRESULT page = 0;
    LRESULT last = 0;
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            chooseMenuItem(false, IDM_RULES),
            {{"rules", shows(0), driver::key(VK_END)},
             {"end", [&] { return dialogUp() && firstLine() > 0; },
              driver::call([&] { last = firstLine(); })},
             {"home", nullptr, driver::key(VK_HOME)},
             {"top", shows(0), driver::key(VK_NEXT)},
             {"a page on", [&] { return dialogUp() && firstLine() > 1; },
              driver::call([&] { page = firstLine(); })},
             {"next page", nullptr, driver::key(VK_NEXT)},
             {"two pages on", [&] { return dialogUp() && firstLine() == std::min(2 * page, last); },
              driver::key(VK_PRIOR)},
             {"a page back",
              [&] { return dialogUp() && firstLine() == std::min(2 * page, last) - page; },
              driver::key(VK_ESCAPE)},
             {"closed", titleUp, driver::close()}},
        }));
    expectRunEnded(result);
}

// A second start brings the running window forward (SetForegroundWindow, as
// the request from the other process does). Its open dialog comes with it,
// still in front and whole, and its "ok" still works.
TEST(SecondStart, BringsTheOpenDialogForwardWithTheWindow)
{
    HWND dialog = nullptr;
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({
            chooseMenuItem(true, IDM_TOP_TEN),
            {{"top ten", [] { return dialogUp() && showsControl(IDC_TOPTEN_CODE); },
              driver::call([&] {
                  // The handle is kept before the main window is brought forward, so the next step
                  // can tell that the very same dialog is in front and not merely some dialog.
                  dialog = frontWindow();
                  SetForegroundWindow(mainWindow);
              })},
             {"still in front",
              [&] { return dialogUp() && frontWindow() == dialog && showsWhole(dialog); }, tapOk()},
             {"closed", titleUp, driver::close()}},
        }));
    expectRunEnded(result);
}

TEST(OpenMenu, HighlightsTheItemUnderThePointerWithoutAButton)
{
    // Each hover is followed by a wait for its item to light up, and only then is the other item
    // checked to be unlit, so the highlight must move and not spread. The final tap on an item
    // needs the menu to be still open, which shows that hovering chose nothing.
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        {
            {"title", titleUp, tapGameMenu()},
            {"popup", popupUp, hoverMenuItem(IDM_OPTIONS)},
            {"options lit", [] { return popupUp() && menuItemHighlighted(IDM_OPTIONS); },
             driver::call([] { EXPECT_FALSE(menuItemHighlighted(IDM_TOP_TEN)); })},
            {"move on", nullptr, hoverMenuItem(IDM_TOP_TEN)},
            {"top ten lit", [] { return popupUp() && menuItemHighlighted(IDM_TOP_TEN); },
             driver::call([] {
                 EXPECT_FALSE(menuItemHighlighted(IDM_OPTIONS));
                 // Moving the highlight redraws items, and the popup must still be completely
                 // visible afterwards.
                 EXPECT_TRUE(showsWhole(openPopup()));
             })},
            {"hover chooses nothing", nullptr, tapMenuItem(IDM_TOP_TEN)},
            {"top ten", [] { return dialogUp() && showsControl(IDC_TOPTEN_CODE); }, tapOk()},
            {"back", titleUp, driver::close()},
        });
    expectRunEnded(result);
}

// A click outside an open menu closes it and does nothing else: beside the
// screen (the margin of a full screen), or on a launcher of the game under it.
TEST(OpenMenu, AClickOutsideClosesItAndIsNotPlayed)
{
    // Each click gets a run of its own from a new game, so lastLauncher is still NoLauncher unless
    // the click reached the game. Launcher 3 is a place where a click would count as a move if the
    // menu let it through. Opening the menu again afterwards shows that the swallowed click left
    // it working.
    for (const driver::Action& click : {driver::clickOutside(), tapLauncher(3)}) {
        const driver::RunResult result = driver::runProgram(
            gameProgram(), join({
                               fromTitleToGame(),
                               {{"menu", gameOnScreen, tapGameMenu()},
                                {"popup", popupUp, click},
                                {"closed", gameOnScreen,
                                 driver::call([] { EXPECT_EQ(lastLauncher, NoLauncher); })},
                                {"menu works", nullptr, tapGameMenu()},
                                {"popup again", popupUp, driver::key(VK_ESCAPE)},
                                {"close", gameOnScreen, driver::close()}},
                           }));
        expectRunEnded(result);
    }
}

// Minimised, the demo plays on without drawing or sounding; restored, the
// whole screen is painted anew with the demo where it has got to.
TEST(Minimised, DrawsNothingAndPlaysNoCueAndRestoringRepaintsTheScreen)
{
    // These are filled in by one step and read by later ones, so the lambdas take them by
    // reference; cuesAtMinimise is also read after the run has ended.
    std::vector<std::uint16_t> atMinimise;
    std::size_t cuesAtMinimise = 0;
    BYTE positionAtRestore = 0;
    const auto screenNow = [] {
        const auto& pixels = device::screen().pixels;
        // Takes a copy, since the screen's own pixels change as the demo goes on. The rows lie end
        // to end, so one range from the first pixel covers width times height of them.
        return std::vector<std::uint16_t>(&pixels[0][0], &pixels[0][0] + device::ScreenWidth *
                                                                             device::ScreenHeight);
    };
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        {
            {"title", titleUp, tapGameMenu()},
            {"popup", popupUp, tapMenuItem(IDM_DEMO)},
            {"demo under way", [] { return demoRunning == 1 && demoPosition == 1; },
             driver::minimise()},
            {"minimised", nullptr, driver::call([&] {
                 // The baseline is taken in a step after the minimising, while the demo has made
                 // its first move; two more moves must then pass without changing a pixel or
                 // adding a cue.
                 atMinimise = screenNow();
                 cuesAtMinimise = driver::runningHost().sounds().size();
             })},
            {"two moves later", [] { return demoPosition == 3; }, driver::call([&] {
                 EXPECT_TRUE(screenNow() == atMinimise) << "nothing drawn while minimised";
                 EXPECT_EQ(driver::runningHost().sounds().size(), cuesAtMinimise);
                 // Waiting for the position to differ from this one makes the next check run after
                 // a move played with the window restored.
                 positionAtRestore = demoPosition;
             })},
            {"restore", nullptr, driver::restore()},
            {"next move", [&] { return demoPosition != positionAtRestore; }, driver::call([&] {
                 // The demo has moved on since the baseline, so an unchanged picture would mean
                 // that restoring painted nothing new.
                 EXPECT_FALSE(screenNow() == atMinimise);
                 for (HWND window : {mainWindow, menuBar}) {
                     EXPECT_TRUE(showsWhole(window));
                 }
             })},
            {"stop the demo", nullptr, driver::tap(120, 150)},
            {"stopped", [] { return !demoRunning && gameOnScreen(); }, driver::close()},
        });
    expectRunEnded(result);
    // Without a cue before the minimising, the equal counts above would also hold for a demo that
    // never sounds and would prove nothing.
    EXPECT_GT(cuesAtMinimise, 0u) << "the demo sounds before it is minimised";
    EXPECT_GT(result.sounds.size(), cuesAtMinimise) << "and again once restored";
}

}  // namespace
