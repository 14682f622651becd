/*
 * Turns menu commands, taps and the window's own messages into changes of game and screen. A new
 * game is not started on the spot: the handlers post MSG_NEW_GAME, while a saved game is resumed
 * directly. What a tap or command does hangs on the shared flags titleShowing, gameInProgress and
 * demoRunning, so paths that leave the title clear titleShowing before they post or resume.
 */
#include "shell/commands.h"

#include "game/application.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "game/sound_cue.h"
#include "platform/api/device.h"
#include "resources/resource_ids.h"
#include "resources/title_layout.h"
#include "shell/dialogs.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "shell/watching.h"
#include "store/resume.h"
#include "store/saved_state.h"
#include "store/stats_keeping.h"
#include "store/top_ten.h"

namespace {

void leaveTitleForNewGame(HWND window)
{
    blackenTopStrip();
    titleShowing = 0;
    PostMessageW(window, WM_PAINT, 0, 0);
    PostMessageW(window, MSG_NEW_GAME, 0, 0);
}

// A record without a game starts a new one, as New game does from the title.
void continueSavedGame(HWND window)
{
    if (!savedGameExists()) {
        leaveTitleForNewGame(window);
        return;
    }
    titleShowing = 0;
    blackenTopStrip();
    resumeSavedGame();
    PostMessageW(window, WM_PAINT, 0, 0);
}

// Asks first when a game is in progress, and a refusal leaves everything as it was. Without one it
// leaves the title and starts at once.
void newGameCommand(HWND window)
{
    if (gameInProgress) {
        if (confirmLosingGame(window)) {
            PostMessageW(window, WM_PAINT, 0, 0);
            PostMessageW(window, MSG_NEW_GAME, 0, 0);
        }
        return;
    }
    leaveTitleForNewGame(window);
}

// At the title a game in progress is still only in the loaded record; the
// demo's end starts a new game in its place, so the demo asks first.
bool mayLeaveSavedGame(HWND window)
{
    // The order matters: the question comes up only when the title shows and a saved game exists.
    // In other cases the answer is yes without a dialog.
    return !titleShowing || !savedGameExists() || confirmLosingGame(window);
}

void playFromTitle(HWND window)
{
    blackenTopStrip();
    playCue(IDW_CLICK);
    titleShowing = 0;
    PostMessageW(window, WM_PAINT, 0, 0);
    resumeOrStartNewGame(window);
}

}  // namespace

void resumeOrStartNewGame(HWND window)
{
    if (savedGameExists()) {
        resumeSavedGame();
    } else {
        PostMessageW(window, MSG_NEW_GAME, 0, 0);
    }
}

bool insideDemoButton(int x, int y) { return title::DemoButton.contains(x, y); }
bool insidePlayButton(int x, int y) { return title::PlayButton.contains(x, y); }

LRESULT handleCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_CONTINUE: continueSavedGame(window); return 0;
    case IDM_NEW_GAME: newGameCommand(window); return 0;
    case IDM_DEMO:
        if (mayLeaveSavedGame(window)) {
            startDemoFromMenu();
        }
        return 0;
    case IDM_OPTIONS: runDialog(IDD_OPTIONS, optionsDialogProc); return 0;
    case IDM_TOP_TEN: runDialog(IDD_TOP_TEN, topTenDialogProc); return 0;
    case IDM_EXIT: PostMessageW(window, WM_DESTROY, 0, 0); return 0;
    case IDM_RULES: runDialog(IDD_RULES, rulesDialogProc); return 0;
    case IDM_SUPPORT: runDialog(IDD_SUPPORT, supportDialogProc); return 0;
    case IDM_ABOUT: runDialog(IDD_ABOUT, aboutDialogProc); return 0;
    case IDOK:
        // SendMessageW returns only when the message has been handled, so the window goes through
        // its deactivation before it is asked to close.
        SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    default: return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
    }
}

void handleInitMenuPopup()
{
    if (titleShowing) {
        return;
    }
    showScene();
    HMENU gameMenu =
        reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_GAME_BUTTON));
    // Continue is of use only at the title, so it is removed once the title has gone. On later
    // openings the item is no longer there and the call changes nothing.
    DeleteMenu(gameMenu, IDM_CONTINUE, MF_BYCOMMAND);
}

// The title comes first, then a running demo, then the board. A tap outside both title buttons
// does nothing, and one during the demo only stops it and is not played as a move.
void handleTap(SHORT x, SHORT y)
{
    if (titleShowing) {
        if (insideDemoButton(x, y)) {
            if (mayLeaveSavedGame(mainWindow)) {
                startDemoFromTitle();
            }
        } else if (insidePlayButton(x, y)) {
            playFromTitle(mainWindow);
        }
        return;
    }
    if (demoRunning) {
        stopDemoForTap();
        return;
    }
    // Taps come in client coordinates, while the move is given y counted from the scene's top
    // edge.
    playMove(x, static_cast<SHORT>(y - SceneClientY));
    saveProgressAfterMove();
}

void handleNewGame(DWORD seed)
{
    noteGameStarted();
    startNewGame(static_cast<int>(seed));
    // Demo games and watched replays also start through here, but must not count in the player's
    // statistics.
    if (!demoRunning && !watchingReplay()) {
        countGameStarted();
    }
    showScene();
}

void handleShowTitle()
{
    titleBitmap = LoadBitmapW(appInstance, MAKEINTRESOURCEW(IDB_TITLE));
    showTitle();
}
