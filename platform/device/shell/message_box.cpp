// MessageBoxW: a dialog laid out in pixels around its text, with the
// caption on a strip, the information icon, and OK (and Cancel).
#include <algorithm>
#include <memory>

#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/dialog_units.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/pictures.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int BoxWidth = 220;
constexpr int Margin = 8;
constexpr int ButtonWidth = 64;
constexpr int ButtonGap = 10;
constexpr int ButtonSpace = 10;  // between the text and the buttons

int buttonHeight() { return lineHeight() + 9; }

// Ends the box on a WM_COMMAND from OK or Cancel, with the id that becomes MessageBoxW's result.
// Returning FALSE marks a message as not handled here.
BOOL messageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    // The focus starts on OK, the first button: Space presses it, as Enter does.
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) {
        return FALSE;
    }
    // Without a Cancel button every way out is OK.
    EndDialog(window, GetDlgItem(window, IDCANCEL) ? id : IDOK);
    return TRUE;
}

// Adds only the description of a control; its window is created at the end of layOut. Each control
// is allocated on its own, so the returned reference stays valid while the vector grows.
Control& addControl(Dialog& dialog, ControlKind kind, WORD id, DWORD style, const RECT& rect)
{
    auto control = std::make_unique<Control>();
    control->dialog = &dialog;
    control->kind = kind;
    control->id = id;
    control->style = style | WS_VISIBLE;
    control->rect = rect;
    dialog.controls.push_back(std::move(control));
    return *dialog.controls.back();
}

// DT_CALCRECT measures without drawing, wrapping at `width`; DT_NOPREFIX keeps an ampersand as a
// plain character. The result is at least one line, so an empty text still takes up room.
int textHeight(HWND window, const std::wstring& text, int width)
{
    WindowDC dc(window);
    RECT measured{0, 0, width, 0};
    DrawTextW(dc.dc(), text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    return std::max(static_cast<int>(measured.bottom - measured.top), lineHeight());
}

// Lays the box out around its text, creates its controls and moves it to the
// centre of the work area.
void layOut(Dialog& dialog, const std::wstring& text, UINT type)
{
    bool icon = (type & MB_ICONINFORMATION) != 0;
    bool cancel = (type & MB_OKCANCEL) != 0;
    SIZE iconSize = pictureSize(Picture::Information);
    int top = captionStripHeight() + Margin;
    // Without the icon the text starts at 8 and is 220 - 8 - 8 = 204 wide; an icon 32 pixels wide
    // would move it to 48 and leave 164.
    int textLeft = icon ? Margin + iconSize.cx + Margin : Margin;
    int textWidth = BoxWidth - textLeft - Margin;
    int height = textHeight(dialog.window, text, textWidth);
    // The taller of text and icon decides where the buttons go, so a short text cannot pull them
    // up over the icon.
    int content = std::max(height, icon ? static_cast<int>(iconSize.cy) : 0);

    int buttonsTop = top + content + ButtonSpace;
    int buttons = cancel ? 2 : 1;
    // Centres the row of buttons: one starts at (220 - 64) / 2 = 78, two at (220 - 128 - 10) / 2 =
    // 41 and 41 + 74 = 115.
    int left = (BoxWidth - buttons * ButtonWidth - (buttons - 1) * ButtonGap) / 2;
    if (icon) {
        addControl(dialog, ControlKind::Icon, 0, 0,
                   RECT{Margin, top, Margin + iconSize.cx, top + iconSize.cy});
    }
    addControl(dialog, ControlKind::Text, 0, SS_LEFT,
               RECT{textLeft, top, textLeft + textWidth, top + height});
    addControl(dialog, ControlKind::DefaultPushButton, IDOK, WS_TABSTOP,
               RECT{left, buttonsTop, left + ButtonWidth, buttonsTop + buttonHeight()});
    if (cancel) {
        left += ButtonWidth + ButtonGap;
        addControl(dialog, ControlKind::PushButton, IDCANCEL, WS_TABSTOP,
                   RECT{left, buttonsTop, left + ButtonWidth, buttonsTop + buttonHeight()});
    }

    // The height is known only now that the text has been measured and the buttons placed. The
    // window gets its final size before the control windows are created in it.
    RECT box = centreInWorkArea(BoxWidth, buttonsTop + buttonHeight() + Margin);
    MoveWindow(dialog.window, box.left, box.top, box.right - box.left, box.bottom - box.top, FALSE);
    for (const auto& control : dialog.controls) {
        // The icon and the text both have id 0 and so get no label here; the text control takes
        // the message instead.
        LPCWSTR label = control->id == IDOK ? L"OK" : control->id == IDCANCEL ? L"Cancel" : nullptr;
        createControlWindow(*control, control->kind == ControlKind::Text ? text.c_str() : label, 0);
    }
}

}  // namespace

}  // namespace device::shell

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    namespace shell = device::shell;
    shell::Dialog dialog;
    dialog.owner = owner;
    dialog.procedure = shell::messageBoxProc;
    dialog.border = true;
    dialog.captionStrip = true;
    // The height of 1 is provisional: layOut needs an existing window to measure the text with and
    // then resizes it.
    if (!shell::createDialogWindow(dialog, shell::centreInWorkArea(shell::BoxWidth, 1), caption)) {
        return 0;
    }
    shell::layOut(dialog, text ? text : L"", type);
    // `dialog` lives on this stack frame and its controls point back to it, so it has to outlast
    // the modal loop, whose result is the id given to EndDialog.
    return static_cast<int>(shell::runModal(dialog, 0, IDCANCEL));
}
