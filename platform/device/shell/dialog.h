// Modal dialogs and message boxes: a top-level window of the dialog class,
// its controls as child windows, and the nested message loop that runs it.
#pragma once

#include <memory>
#include <vector>

#include "platform/api/shell.h"

namespace device::shell {

constexpr const WCHAR* DialogClass = L"Dialog";

struct Control;

struct Dialog {
    HWND window = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    DLGPROC procedure = nullptr;
    std::vector<std::unique_ptr<Control>> controls;  // template order
    bool border = false;
    bool captionStrip = false;  // message boxes show their caption on a strip at the top
    bool doneButton = false;    // the navigation bar's "ok" is shown for it
    bool focusShown = false;    // a key was pressed in it: the focus mark shows
    bool ended = false;
    INT_PTR result = 0;
};

void registerDialogClass();
// The open dialog or message box of a window, or null.
Dialog* findDialog(HWND window);
// Makes the dialog's window, hidden, over the screen rectangle.
bool createDialogWindow(Dialog& dialog, const RECT& rect, LPCWSTR caption);
// Runs the dialog: the other top-level windows disabled, WM_INITDIALOG, the
// nested loop until EndDialog (or WM_QUIT, giving `quitResult`), then the
// owner enabled and in front again and the dialog destroyed.
INT_PTR runModal(Dialog& dialog, LPARAM initParam, INT_PTR quitResult);
// The control with the focus shows its mark: the dialog was used from the keys.
bool showsFocus(const Control& control);
// Height of a message box's caption strip.
int captionStripHeight();

}  // namespace device::shell
