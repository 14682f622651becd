// The game-over flow that enters a result in the top ten, and the "Top 10"
// dialog.
#include "game/application.h"
#include "game/game_state.h"
#include "game/sound_cue.h"
#include "platform/api/device.h"
#include "resources/resource_ids.h"
#include "shell/dialogs.h"
#include "store/replay_keeping.h"
#include "store/saved_state.h"
#include "store/stats_keeping.h"
#include "store/top_ten.h"

namespace {

// Posted rather than sent, so the new game starts from the message loop and not inside the dialog
// procedure that asks for it.
void postNewGame() { PostMessageW(mainWindow, MSG_NEW_GAME, 0, 0); }

}  // namespace

// Saves before the dialog opens, so the ended game is on record however long the player leaves the
// dialog up. Games of the demo are not counted.
void runGameOverDialog()
{
    noteGameEnded();
    // Counted before the record forgets the game: a kill between the two
    // brings the game back, and its key keeps it from counting twice.
    if (!demoRunning) {
        countGameFinished();
    }
    saveProgress();
    runDialog(IDD_GAME_OVER, gameOverDialogProc);
}

BOOL gameOverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        playCue(IDW_COLOUR_RETIRED);
        fillGameOverDialog(dialog);
        initDialog(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // EndDialog only marks the dialog to close once this procedure returns, so the name dialog
        // runs nested in this call. One new game is posted on either path: here, or by the name
        // dialog when it is done.
        EndDialog(dialog, IDOK);
        if (scoreEntersTopTen()) {
            runDialog(IDD_ENTER_NAME, enterNameDialogProc);
        } else {
            postNewGame();
        }
        return TRUE;
    }
    return FALSE;
}

BOOL enterNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, IDC_PLAYER_NAME, EM_LIMITTEXT, TopTenNameLength, 0);
        initDialog(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The entry is taken while the dialog still exists, and saved before the new game is asked
        // for.
        insertTopTenEntryWithReplay(dialog);
        saveProgress();
        EndDialog(dialog, IDOK);
        postNewGame();
        return TRUE;
    }
    return FALSE;
}

// Browsing changes the global level itself, which the game also uses. The old value is put aside
// and the options held before the first change; OK restores the level before it releases the hold.
BOOL topTenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        savedLevel = level;
        holdOptionsToKeep();
        fillTopTenDialog(dialog);
        initDialog(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    if (LOWORD(wParam) == IDC_TOPTEN_LEVEL) {
        // Steps through the levels and wraps: with three of them 0, 1, 2, then 0 again. A level
        // beyond the last also goes to 0.
        level = static_cast<BYTE>(level >= TopTenLevels - 1 ? 0 : level + 1);
        fillTopTenDialog(dialog);
        return FALSE;
    }
    if (LOWORD(wParam) == IDOK) {
        level = savedLevel;
        releaseOptionsToKeep();
        EndDialog(dialog, IDOK);
        PostMessageW(mainWindow, WM_PAINT, 0, 0);
        return TRUE;
    }
    return FALSE;
}
