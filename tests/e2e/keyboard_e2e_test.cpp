// The keyboard alone in the real program: the cursor over the launchers and
// the title's buttons, the menus and the dialogs from the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/gapi.h"
#include "platform/api/windows.h"
#include "platform/device/key_cursor.h"
#include "platform/device/screen.h"
#include "resources/resource_ids.h"
#include "shell/key_targets.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

// The launcher the shown cursor frames; -1 while it is hidden.
int cursorLauncher()
{
    const device::KeyCursor cursor = device::keyCursor();
    if (!cursor.shown) {
        return -1;
    }
    const int x = (cursor.rect.left + cursor.rect.right) / 2;
    const int y = (cursor.rect.top + cursor.rect.bottom) / 2;
    for (int i = 0; i < LauncherCount; ++i) {
        const auto launcher = static_cast<BYTE>(i);
        if (launcherX(launcher) == x && screenY(launcherY(launcher) + SceneClientY) == y) {
            return i;
        }
    }
    return -2;
}

bool launcherShown(int i)
{
    const Sprite* launcher = launcherSlots[static_cast<std::size_t>(i)];
    return launcher != nullptr && launcher->visible != 0;
}

int firstShownLauncher()
{
    for (int i = 0; i < LauncherCount; ++i) {
        if (launcherShown(i)) {
            return i;
        }
    }
    return -1;
}

// The key that walks the ring clockwise from a launcher: along its side.
int clockwiseKey(int launcher)
{
    constexpr int Keys[] = {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP};
    return Keys[launcher / LaunchersPerSide];
}

// How a move reaches the game: a tap, the cursor walked there and Enter, or
// the page's target tap (the cursor taken to the launcher, Enter's tap).
enum class Moves { Tapped, Keyed, TargetTapped };

// Plays the game on screen to its end, each move on the first launcher shown.
// Runs as a step's condition, one piece of input each time the game waits for it.
std::function<bool()> playToTheEnd(Moves moves)
{
    return [moves] {
        device::HeadlessHost& host = driver::runningHost();
        if (dialogUp()) {
            return showsControl(IDC_GAME_OVER_SCORE);
        }
        if (!gameOnScreen() || host.hasPendingInput()) {
            return false;
        }
        const int target = firstShownLauncher();
        // The cursor tells its host the target it frames.
        EXPECT_EQ(device::keyCursor().target, cursorLauncher() < 0 ? -1 : cursorLauncher());
        if (moves == Moves::Tapped) {
            host.tap(launcherX(static_cast<BYTE>(target)),
                     screenY(launcherY(static_cast<BYTE>(target)) + SceneClientY));
        } else if (moves == Moves::TargetTapped) {
            device::InputEvent event{device::InputEvent::Kind::TargetTap};
            event.key = target;
            host.push(event);
        } else if (cursorLauncher() == target) {
            host.key(VK_RETURN);
        } else {
            host.key(cursorLauncher() < 0 ? VK_RIGHT : clockwiseKey(cursorLauncher()));
        }
        return false;
    };
}

std::string tracedGame(Moves moves)
{
    testing::internal::CaptureStdout();
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({fromTitleToGame(), {{"game over", playToTheEnd(moves), driver::close(), 3600000}}}),
        {{}, true});
    expectRunEnded(result);
    return testing::internal::GetCapturedStdout();
}

TEST(KeyboardCursor, AGamePlayedFromTheKeysTracesAsTheSameGameTapped)
{
    const std::string tapped = tracedGame(Moves::Tapped);
    EXPECT_NE(tapped.find("move 20 "), std::string::npos) << tapped;
    EXPECT_EQ(tracedGame(Moves::Keyed), tapped);
    EXPECT_EQ(tracedGame(Moves::TargetTapped), tapped);
}

// The ring's walk: along each side, round its corners, across the board,
// and to the ends of a side.
TEST(KeyboardCursor, WalksTheRingRoundItsCorners)
{
    struct Walk {
        int from;
        int key;
        int to;
    };
    const Walk walks[] = {
        {0, VK_RIGHT, 1},  {10, VK_RIGHT, 11}, {0, VK_LEFT, 43},   {43, VK_UP, 0},
        {11, VK_UP, 10},   {21, VK_DOWN, 22},  {22, VK_RIGHT, 21}, {32, VK_LEFT, 33},
        {33, VK_DOWN, 32}, {15, VK_UP, 14},    {26, VK_LEFT, 27},  {38, VK_UP, 39},
        {3, VK_DOWN, 29},  {29, VK_UP, 3},     {13, VK_LEFT, 41},  {41, VK_RIGHT, 13},
        {3, VK_UP, 3},     {13, VK_RIGHT, 13}, {29, VK_DOWN, 29},  {41, VK_LEFT, 41},
        {5, VK_HOME, 0},   {5, VK_END, 10},    {15, VK_HOME, 11},  {15, VK_END, 21},
        {25, VK_HOME, 32}, {25, VK_END, 22},   {35, VK_HOME, 43},  {35, VK_END, 33},
    };
    titleShowing = 0;
    const device::KeyTargets targets = keyTargets();
    ASSERT_EQ(targets.count, LauncherCount);
    for (const Walk& walk : walks) {
        const device::KeyTarget& from = targets.targets[walk.from];
        const short next[] = {from.left, from.right, from.up, from.down, from.home, from.end};
        const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END};
        int to = walk.from;
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            if (keys[i] == walk.key && next[i] >= 0) {
                to = next[i];
            }
        }
        EXPECT_EQ(to, walk.to) << "from " << walk.from << " key " << walk.key;
    }
}

// The cursor shows at the first key where the last tap was, rests on a
// hidden launcher too (Enter then does what a tap there does: nothing), and
// hides when the pointer moves.
TEST(KeyboardCursor, StartsAtTheLastTapRestsOnHiddenLaunchersAndHidesOnAPointerMove)
{
    int hidden = -1;
    BYTE launcherBefore = NoLauncher;
    DWORD scoreBefore = 0;
    testing::internal::CaptureStdout();
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({fromTitleToGame(),
              {{"tap", gameOnScreen, tapLauncher(5)},
               {"moved", [] { return gameOnScreen() && lastLauncher == 5; }, driver::key(VK_DOWN)},
               {"shown at the tap", [] { return gameOnScreen() && cursorLauncher() == 5; },
                driver::hover(100, 100)},
               {"hidden", [] { return gameOnScreen() && cursorLauncher() == -1; },
                driver::call([] {})},
               {"a launcher hidden",
                [&] {
                    if (!gameOnScreen() || driver::runningHost().hasPendingInput()) {
                        return false;
                    }
                    for (int i = 0; i < LauncherCount && hidden < 0; ++i) {
                        hidden = launcherShown(i) ? -1 : i;
                    }
                    if (hidden < 0) {
                        const int target = firstShownLauncher();
                        driver::runningHost().tap(
                            launcherX(static_cast<BYTE>(target)),
                            screenY(launcherY(static_cast<BYTE>(target)) + SceneClientY));
                    }
                    return hidden >= 0;
                },
                driver::call([&] {
                    launcherBefore = lastLauncher;
                    scoreBefore = score;
                    // The cursor shows on the launcher tapped last: walk to the hidden one.
                    driver::runningHost().key(VK_HOME);
                })},
               {"walk to the hidden launcher",
                [&] {
                    if (!gameOnScreen() || driver::runningHost().hasPendingInput()) {
                        return false;
                    }
                    if (cursorLauncher() != hidden) {
                        driver::runningHost().key(clockwiseKey(cursorLauncher()));
                        return false;
                    }
                    return true;
                },
                driver::key(VK_RETURN)},
               {"nothing happened",
                [] { return gameOnScreen() && !driver::runningHost().hasPendingInput(); },
                driver::call([&] {
                    EXPECT_EQ(lastLauncher, launcherBefore);
                    EXPECT_EQ(score, scoreBefore);
                    EXPECT_EQ(cursorLauncher(), hidden);
                    EXPECT_FALSE(launcherShown(hidden));
                })},
               {"close", nullptr, driver::close()}}}),
        {{}, true, true});
    const std::string trace = testing::internal::GetCapturedStdout();
    expectRunEnded(result);
    EXPECT_NE(trace.find("cursor 5 119 36\ncursor hidden\n"), std::string::npos) << trace;
}

// On the title the cursor moves between DEMO and PLAY; Enter or Space taps
// the one chosen. Each change of what the host draws has its trace line: the
// board taking the title's place moves the cursor to the launcher nearest
// it, and a dialog hides it while it holds the keys.
TEST(KeyboardCursor, ChoosesTheTitlesButtonsAndTracesWhereItGoes)
{
    const auto rulesUp = [] { return dialogUp() && showsControl(IDC_RULES_TEXT); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string trace;
    };
    const Case cases[] = {
        {"DEMO",
         {{"title", titleUp, driver::key(VK_RIGHT)},
          {"on DEMO", titleUp, driver::key(VK_LEFT)},
          {"still on DEMO", titleUp, driver::key(VK_SPACE)},
          {"demo",
           [] { return demoRunning == 1 && titleShowing == 0 && launcherSlots[0] != nullptr; },
           driver::close()}},
         "cursor 0 40 275\ncursor 32 39 260\ncursor hidden\n"},
        {"PLAY",
         {{"title", titleUp, driver::key(VK_END)},
          {"on DEMO", titleUp, driver::key(VK_RIGHT)},
          {"on PLAY", titleUp, driver::key(VK_RETURN)},
          {"game", gameOnScreen, driver::call([] {
               EXPECT_EQ(gameInProgress, 1);
               EXPECT_EQ(demoRunning, 0);
               EXPECT_EQ(cursorLauncher(), 22);
               driver::runningHost().key(VK_F1);
           })},
          {"rules", rulesUp, driver::key(VK_ESCAPE)},
          {"game again", gameOnScreen, driver::close()}},
         "cursor 0 40 275\ncursor 1 202 275\ncursor 22 199 260\ncursor hidden\n"
         "cursor 22 199 260\ncursor hidden\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        const driver::RunResult result =
            driver::runProgram(gameProgram(), c.steps, {{}, false, true});
        const std::string trace = testing::internal::GetCapturedStdout();
        expectRunEnded(result);
        EXPECT_EQ(trace, c.trace);
    }
}

bool popupUp() { return openPopup() != nullptr && driver::runningHost().waitingForInput(); }

// With a menu open: Down until the command is highlighted, then Enter.
Step chooseFromKeys(UINT command)
{
    return {"highlight " + std::to_string(command),
            [command] {
                if (!popupUp() || driver::runningHost().hasPendingInput()) {
                    return false;
                }
                if (!menuItemHighlighted(command)) {
                    driver::runningHost().key(VK_DOWN);
                    return false;
                }
                return true;
            },
            driver::key(VK_RETURN)};
}

// Every command of both menus from the keys, each menu opened by a key of its own.
TEST(KeyboardMenus, ReachEveryCommand)
{
    struct Case {
        const char* name;
        int key;
        unsigned modifiers;
        int then;  // a key in the open menu before the command is sought, or 0
        UINT command;
        std::function<bool()> reached;
    };
    const auto shows = [](int id) { return [id] { return dialogUp() && showsControl(id); }; };
    const Case cases[] = {
        {"F10", VK_F10, 0, 0, IDM_CONTINUE, gameOnScreen},
        {"Alt alone", VK_MENU, 0, 0, IDM_NEW_GAME,
         [] { return gameOnScreen() && gameInProgress == 1; }},
        {"Menu key", VK_APPS, 0, 0, IDM_DEMO, [] { return demoRunning == 1; }},
        {"Alt+G", 'G', MOD_ALT, 0, IDM_OPTIONS, shows(IDC_SOUND)},
        {"Alt+G", 'G', MOD_ALT, 0, IDM_TOP_TEN, shows(IDC_TOPTEN_CODE)},
        {"Alt+H", 'H', MOD_ALT, 0, IDM_RULES, shows(IDC_RULES_TEXT)},
        {"F10, Right", VK_F10, 0, VK_RIGHT, IDM_SUPPORT, dialogUp},
        {"Alt+G, Left", 'G', MOD_ALT, VK_LEFT, IDM_ABOUT, dialogUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.command));
        std::vector<Step> steps = {{"title", titleUp, driver::key(c.key, c.modifiers)}};
        if (c.then != 0) {
            steps.push_back({"menu", popupUp, driver::key(c.then)});
        }
        steps.push_back({"other menu", popupUp, driver::call([] {})});
        steps.push_back(chooseFromKeys(c.command));
        steps.push_back({"reached", c.reached, driver::close()});
        expectRunEnded(driver::runProgram(gameProgram(), steps));
    }
    // Alt let go by the host as its window lost the keyboard (Alt+Tab) opens nothing.
    expectRunEnded(driver::runProgram(
        gameProgram(), {{"title", titleUp, driver::call([] {
                             device::InputEvent alt{device::InputEvent::Kind::KeyDown};
                             alt.key = VK_MENU;
                             driver::runningHost().push(alt);
                             alt.kind = device::InputEvent::Kind::KeyUp;
                             alt.keyboardLost = true;
                             driver::runningHost().push(alt);
                         })},
                        {"no menu", titleUp, driver::call([] { EXPECT_EQ(openPopup(), nullptr); })},
                        {"close", nullptr, driver::close()}}));
    // Exit ends the program by itself; Escape closes a menu.
    expectRunEnded(
        driver::runProgram(gameProgram(), {{"title", titleUp, driver::key(VK_F10)},
                                           {"menu", popupUp, driver::key(VK_ESCAPE)},
                                           {"closed", titleUp, driver::key('G', MOD_ALT)},
                                           {"again", popupUp, driver::key(VK_UP)},
                                           chooseFromKeys(IDM_EXIT)}));
}

// F1 chooses the first item of the last menu, Help's rules, on the title and
// in a game, as Alt+H and Enter do; the rules close back to where F1 was.
TEST(KeyboardMenus, F1ShowsTheRules)
{
    const auto rulesUp = [] { return dialogUp() && showsControl(IDC_RULES_TEXT); };
    expectRunEnded(driver::runProgram(gameProgram(),
                                      join({{{"title", titleUp, driver::key(VK_F1)},
                                             {"rules", rulesUp, driver::key(VK_ESCAPE)},
                                             {"title again", titleUp, driver::call([] {})}},
                                            fromTitleToGame(),
                                            {{"game", gameOnScreen, driver::key(VK_F1)},
                                             {"rules in the game", rulesUp, driver::key(VK_ESCAPE)},
                                             {"game again", gameOnScreen, driver::close()}}})));
}

// The black pixels a control shows on the screen: its focus mark adds some.
int blackPixels(int id)
{
    RECT rect;
    GetWindowRect(GetDlgItem(frontWindow(), id), &rect);
    int count = 0;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        for (LONG x = rect.left; x < rect.right; ++x) {
            count += device::screen().pixels[y][x] == 0 ? 1 : 0;
        }
    }
    return count;
}

bool optionsUp() { return dialogUp() && showsControl(IDC_SOUND); }

// Options from the keys: Tab to each group, an arrow to the next type and
// level, Space on Sound, Enter and the question's Enter; the choice is kept
// for the next run. The focus mark shows once a key was pressed.
TEST(KeyboardDialogs, ChangeTheOptionsAndKeepThem)
{
    StoreFolder store;
    int soundBefore = 0;
    const std::vector<Step> toOptions = {{"title", titleUp, driver::key('G', MOD_ALT)},
                                         chooseFromKeys(IDM_OPTIONS)};
    std::vector<Step> steps = toOptions;
    const std::vector<Step> keys = {
        {"options", optionsUp, driver::call([&] {
             soundBefore = blackPixels(IDC_SOUND);
             driver::runningHost().key(VK_TAB, MOD_SHIFT);
         })},
        {"on Novice", optionsUp, driver::call([&] {
             EXPECT_EQ(blackPixels(IDC_SOUND), soundBefore);
             driver::runningHost().key(VK_TAB);
         })},
        {"on Sound, marked", optionsUp, driver::call([&] {
             EXPECT_GT(blackPixels(IDC_SOUND), soundBefore);
             EXPECT_TRUE(showsWhole(frontWindow()));
             driver::runningHost().key(VK_TAB);
         })},
        {"on Autorun", optionsUp, driver::key(VK_TAB)},
        {"on the types", optionsUp, driver::key(VK_DOWN)},
        {"Quadcolor", optionsUp, driver::key(VK_TAB)},
        {"on the levels", optionsUp, driver::key(VK_UP)},
        {"Master", optionsUp, driver::key(VK_TAB)},
        {"on Sound", optionsUp, driver::key(VK_SPACE)},
        {"sound off", optionsUp, driver::call([] {
             EXPECT_EQ(SendDlgItemMessageW(frontWindow(), IDC_QUADCOLOR, BM_GETCHECK, 0, 0),
                       BST_CHECKED);
             EXPECT_EQ(SendDlgItemMessageW(frontWindow(), IDC_MASTER, BM_GETCHECK, 0, 0),
                       BST_CHECKED);
             EXPECT_EQ(SendDlgItemMessageW(frontWindow(), IDC_SOUND, BM_GETCHECK, 0, 0),
                       BST_UNCHECKED);
             driver::runningHost().key(VK_RETURN);
         })},
        {"question", [] { return dialogUp() && showsControl(IDCANCEL); }, driver::key(VK_RETURN)},
        {"new game", gameOnScreen, driver::call([] {
             EXPECT_EQ(gameType, 2);
             EXPECT_EQ(level, 2);
             EXPECT_EQ(soundOn, 0);
         })},
        {"close", nullptr, driver::close()}};
    steps.insert(steps.end(), keys.begin(), keys.end());
    expectRunEnded(driver::runProgram(gameProgram(), steps, {store.path}));
    expectRunEnded(driver::runProgram(gameProgram(),
                                      {{"title again", titleUp, driver::call([] {
                                            EXPECT_EQ(gameType, 2);
                                            EXPECT_EQ(level, 2);
                                            EXPECT_EQ(soundOn, 0);
                                        })},
                                       {"close", nullptr, driver::close()}},
                                      {store.path}));
}

// A message box opens with the focus on OK, as a tap-free player expects:
// Space presses it at once, Tab and Space press Cancel, Shift+Tab goes
// round to Cancel too. The menu's Demo asks while a game is in progress.
TEST(KeyboardDialogs, AMessageBoxFocusesOkAndSpacePressesTheFocusedButton)
{
    struct Case {
        const char* name;
        int key;  // before Space, or 0
        unsigned modifiers;
        bool demo;  // OK was pressed: the game gave way to the demo
    };
    const Case cases[] = {
        {"Space", 0, 0, true},
        {"Tab, Space", VK_TAB, 0, false},
        {"Shift+Tab, Space", VK_TAB, MOD_SHIFT, false},
    };
    const auto questionUp = [] { return dialogUp() && showsControl(IDCANCEL); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps =
            join({fromTitleToGame(),
                  {{"game", [] { return gameOnScreen() && gameInProgress == 1; },
                    driver::key('G', MOD_ALT)}},
                  {chooseFromKeys(IDM_DEMO)},
                  {{"question", questionUp, driver::call([c] {
                        EXPECT_EQ(GetFocus(), GetDlgItem(frontWindow(), IDOK));
                        driver::runningHost().key(c.key != 0 ? c.key : VK_SPACE, c.modifiers);
                    })}}});
        if (c.key != 0) {
            steps.push_back({"moved", questionUp, driver::key(VK_SPACE)});
        }
        const auto answered = [c] { return c.demo ? demoRunning == 1 : settled(); };
        steps.push_back({"answered", answered, driver::call([c] {
                             EXPECT_EQ(demoRunning, c.demo ? 1 : 0);
                             EXPECT_EQ(gameInProgress, c.demo ? 0 : 1);
                         })});
        steps.push_back({"close", nullptr, driver::close()});
        expectRunEnded(driver::runProgram(gameProgram(), steps));
    }
}

std::wstring controlText(int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(frontWindow(), id, text, 64);
    return text;
}

// A game to its end from the keys, the name typed and confirmed with Enter;
// the Top 10 dialog shows it, and its level button takes the focus and Space.
TEST(KeyboardDialogs, FillTheNameAndPressTheTopTenLevelButton)
{
    const driver::RunResult result = driver::runProgram(
        gameProgram(),
        join({fromTitleToGame(),
              {{"game over", playToTheEnd(Moves::Keyed), driver::key(VK_RETURN), 3600000},
               {"name", [] { return dialogUp() && showsControl(IDC_PLAYER_NAME); },
                driver::type("Ada")},
               {"typed", [] { return dialogUp() && controlText(IDC_PLAYER_NAME) == L"Ada"; },
                driver::key(VK_RETURN)},
               {"next game", gameOnScreen, driver::key('G', MOD_ALT)}},
              {chooseFromKeys(IDM_TOP_TEN)},
              {{"top ten", [] { return dialogUp() && showsControl(IDC_TOPTEN_CODE); },
                driver::call([] {
                    EXPECT_EQ(controlText(IDC_TOPTEN_FIRST_NAME), L"Ada");
                    EXPECT_EQ(controlText(IDC_TOPTEN_LEVEL), L"Novice");
                    driver::runningHost().key(VK_TAB);
                })},
               {"level focused", dialogUp, driver::key(VK_SPACE)},
               {"next level",
                [] { return dialogUp() && controlText(IDC_TOPTEN_LEVEL) == L"Expert"; },
                driver::key(VK_ESCAPE)},
               {"closed", gameOnScreen, driver::key('H', MOD_ALT)}},
              {chooseFromKeys(IDM_RULES)},
              {{"rules", [] { return dialogUp() && showsControl(IDC_RULES_TEXT); },
                driver::key(VK_TAB)},
               {"rules text focused", dialogUp, driver::call([] {
                    EXPECT_EQ(GetFocus(), GetDlgItem(frontWindow(), IDC_RULES_TEXT));
                    EXPECT_TRUE(showsWhole(frontWindow()));
                    driver::runningHost().key(VK_ESCAPE);
                })},
               {"back", gameOnScreen, driver::close()}}}));
    expectRunEnded(result);
}

}  // namespace
