/*
 * Runs the game's modal dialogs and looks after the options while they are being changed. Options
 * live in globals that the game reads directly, so the Options dialog copies them when it opens,
 * both to restore them and to let saveStateAsKept write the old values meanwhile. The hold must be
 * released on each way out of the dialog, or later saves would go on writing the old options. The
 * simpler dialogs share plainDialog.
 */
#include "shell/dialogs.h"

#include <optional>

#include "game/application.h"
#include "game/game_state.h"
#include "resources/resource_ids.h"
#include "resources/texts.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "store/saved_state.h"

namespace {

constexpr const WCHAR* ConfirmText = L"Your current game will be lost.";
constexpr const WCHAR* ConfirmCaption = L"Confirm";

struct Options {
    BYTE gameType;
    BYTE level;
    BYTE soundOn;
    BYTE autorun;
};

// Empty while no dialog holds options; saveStateAsKept then saves what is in effect.
std::optional<Options> optionsToKeep;

Options optionsInEffect() { return {gameType, level, soundOn, autorun}; }

void putInEffect(const Options& options)
{
    gameType = options.gameType;
    level = options.level;
    soundOn = options.soundOn;
    autorun = options.autorun;
}

// The common pattern: the dialog's own set-up on WM_INITDIALOG, IDOK closes.
BOOL plainDialog(HWND dialog, UINT message, WPARAM wParam, void (*setUp)(HWND))
{
    if (message == WM_INITDIALOG) {
        if (setUp != nullptr) {
            setUp(dialog);
        }
        initDialog(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        closeDialog(dialog);
        return TRUE;
    }
    return FALSE;
}

void setRulesText(HWND dialog) { SetDlgItemTextW(dialog, IDC_RULES_TEXT, rulesText); }

bool checked(HWND dialog, int control)
{
    return SendDlgItemMessageW(dialog, control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setChecked(HWND dialog, int control, BYTE on)
{
    SendDlgItemMessageW(dialog, control, BM_SETCHECK, on != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void initOptions(HWND dialog)
{
    savedSound = soundOn;
    savedAutorun = autorun;
    savedGameType = gameType;
    savedLevel = level;
    if (gameType >= 1 && gameType <= 4) {
        // Relies on the four type buttons having consecutive ids: type 1 gives IDC_UNICOLOR
        // itself, type 3 the id two above it. A type outside 1..4 checks no button.
        CheckRadioButton(dialog, IDC_UNICOLOR, IDC_ADVANCED_MIX, IDC_UNICOLOR - 1 + gameType);
    }
    if (level <= 2) {
        CheckRadioButton(dialog, IDC_NOVICE, IDC_MASTER, IDC_NOVICE + level);
    }
    setChecked(dialog, IDC_SOUND, soundOn);
    setChecked(dialog, IDC_AUTORUN, autorun);
    // Must come while the globals still have the values from before the dialog.
    holdOptionsToKeep();
    initDialog(dialog);
}

// Writes straight into the globals. With no type button checked the game type stays as it was;
// with neither Novice nor Expert checked the level becomes 2.
void readOptions(HWND dialog)
{
    constexpr int typeButtons[] = {IDC_UNICOLOR, IDC_QUADCOLOR, IDC_SMARTMIX, IDC_ADVANCED_MIX};
    for (int type = 1; type <= 4; ++type) {
        if (checked(dialog, typeButtons[type - 1])) {
            gameType = static_cast<BYTE>(type);
        }
    }
    soundOn = checked(dialog, IDC_SOUND) ? 1 : 0;
    if (checked(dialog, IDC_NOVICE)) {
        level = 0;
    } else if (checked(dialog, IDC_EXPERT)) {
        level = 1;
    } else {
        level = 2;
    }
    autorun = checked(dialog, IDC_AUTORUN) ? 1 : 0;
}

void acceptOptions(HWND dialog)
{
    readOptions(dialog);
    // Sound and autorun can change during a game, so only a new type or level costs the current
    // game and needs the question.
    if (gameType == savedGameType && level == savedLevel) {
        releaseOptionsToKeep();
        EndDialog(dialog, 0);
        PostMessageW(mainWindow, WM_PAINT, 0, 0);
        return;
    }
    if (!confirmLosingGame(dialog)) {
        // The dialog stays open with the new values already in effect.
        return;
    }
    // From here the new options are the ones to keep, so the hold ends before the new game is
    // asked for.
    releaseOptionsToKeep();
    EndDialog(dialog, 0);
    if (titleShowing) {
        blackenTopStrip();
        titleShowing = 0;
    }
    PostMessageW(mainWindow, WM_PAINT, 0, 0);
    PostMessageW(mainWindow, MSG_NEW_GAME, 0, 0);
}

// Goes back to the values from the dialog's opening, even after an OK whose question was refused:
// acceptOptions leaves the saved copies alone.
void restoreOptions(HWND dialog)
{
    gameType = savedGameType;
    level = savedLevel;
    soundOn = savedSound;
    autorun = savedAutorun;
    releaseOptionsToKeep();
    EndDialog(dialog, 0);
}

}  // namespace

bool confirmLosingGame(HWND owner)
{
    return MessageBoxW(owner, ConfirmText, ConfirmCaption, MB_ICONINFORMATION | MB_OKCANCEL) ==
           IDOK;
}

void holdOptionsToKeep() { optionsToKeep = optionsInEffect(); }

void releaseOptionsToKeep() { optionsToKeep.reset(); }

// Swaps the held options in for the save and the current ones back after it. If the dialog opened
// at level 0 and level 2 is now in effect, the record gets 0 and the game goes on with 2.
void saveStateAsKept()
{
    if (!optionsToKeep) {
        saveState();
        return;
    }
    const Options inEffect = optionsInEffect();
    putInEffect(*optionsToKeep);
    saveState();
    putInEffect(inEffect);
}

// The template is loaded from the program's resources and run from memory. The call returns only
// after the dialog's procedure has ended it.
void runDialog(WORD id, DLGPROC procedure)
{
    HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCEW(id), RT_DIALOG);
    HGLOBAL loaded = LoadResource(appInstance, found);
    DialogBoxIndirectParamW(appInstance, static_cast<const DLGTEMPLATE*>(loaded), mainWindow,
                            procedure, 0);
}

void initDialog(HWND dialog)
{
    SHINITDLGINFO info = {SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN};
    SHInitDialog(&info);
}

void closeDialog(HWND dialog)
{
    EndDialog(dialog, IDOK);
    PostMessageW(mainWindow, WM_PAINT, 0, 0);
}

BOOL aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    return plainDialog(dialog, message, wParam, nullptr);
}

BOOL rulesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    return plainDialog(dialog, message, wParam, setRulesText);
}

BOOL supportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    return plainDialog(dialog, message, wParam, nullptr);
}

BOOL optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        initOptions(dialog);
        return TRUE;
    }
    // OK does not always close this dialog: acceptOptions keeps it open when the player refuses to
    // lose the game.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        acceptOptions(dialog);
    } else if (message == WM_COMMAND && LOWORD(wParam) == IDC_OPTIONS_RESTORE) {
        restoreOptions(dialog);
    }
    return FALSE;
}
