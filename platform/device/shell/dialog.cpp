/*
 * Builds dialogs from templates and runs them modally in a nested message loop.
 * DialogBoxIndirectParamW makes the Dialog record on its stack, creates the window and its
 * controls, and stays in runModal until the dialog is over. EndDialog only marks the record as
 * ended and hides the window; the loop notices the mark, and runModal then destroys the window.
 * The functions that take a dialog handle look it up in the list of open dialogs, so they work
 * from just before WM_INITDIALOG until runModal forgets the record.
 */
#include "platform/device/shell/dialog.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "platform/api/gapi.h"
#include "platform/device/core/host_access.h"
#include "platform/device/core/input.h"
#include "platform/device/core/window_list.h"
#include "platform/device/gdi/font_metrics.h"
#include "platform/device/host.h"
#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog_units.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/menu_bar.h"
#include "platform/device/shell/modal.h"
#include "platform/device/shell/navigation_bar.h"
#include "platform/device/shell/reading.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int CaptionLeft = 6;

// The list does not own its dialogs. runModal adds each one and must remove it on both ways out,
// since the record dies with its caller's stack frame. Nested dialogs are in it together.
std::vector<Dialog*>& openDialogs()
{
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

void paint(const Dialog& dialog, HDC dc)
{
    RECT client = clientRect(dialog.window);
    fill(dc, client, White);
    if (dialog.captionStrip) {
        RECT strip{client.left, client.top, client.right, client.top + captionStripHeight()};
        fill(dc, strip, Title);
        // Moved only after the fill, so the colour reaches the edge while the text is set in from
        // it.
        strip.left += CaptionLeft;
        drawText(dc, windowText(dialog.window), strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE, White);
    }
    // Drawn last, so that the outline stays visible over the caption strip.
    if (dialog.border) {
        frame(dc, client, Black);
    }
}

// The program's own procedure sees each message first, and the defaults below apply only to what
// it returns FALSE for. Messages that arrive before the record is attached, such as those sent
// during creation, get the system's default handling.
LRESULT dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* dialog = stateOf<Dialog>(window);
    if (!dialog) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    BOOL handled = dialog->procedure ? dialog->procedure(window, message, wParam, lParam) : FALSE;
    // Returned as it is, even when FALSE, because runModal reads it as the choice of focus.
    // Without a procedure, TRUE asks for the default focus.
    if (message == WM_INITDIALOG) {
        return dialog->procedure ? handled : TRUE;
    }
    // The record is detached after the procedure has seen the message, so that it can still use
    // it. Anything later goes to DefWindowProcW.
    if (message == WM_DESTROY) {
        attachState<Dialog>(window, nullptr);
        return 0;
    }
    if (handled) {
        return handled;
    }
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(*dialog, scope.dc());
        return 0;
    }
    case WM_CLOSE:
        // A dialog ends only through EndDialog; closing asks it to cancel.
        SendMessageW(window, WM_COMMAND, commandWParam(IDCANCEL, 0), 0);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

Control* findControl(HWND dialog, int id)
{
    Dialog* found = findDialog(dialog);
    if (!found) {
        return nullptr;
    }
    for (const auto& control : found->controls) {
        // Ids are compared as 16-bit values, so -1 finds a control with id 65535. Of several
        // controls with the same id, the first in the template wins.
        if (control->id == static_cast<WORD>(id)) {
            return control.get();
        }
    }
    return nullptr;
}

// The first control with a tab stop. Without one, the first text view, so
// that the keys that scroll it reach it before it is tapped; its focus shows
// nothing.
HWND defaultFocus(const Dialog& dialog)
{
    for (const auto& control : dialog.controls) {
        if (takesFocus(*control)) {
            return control->window;
        }
    }
    for (const auto& control : dialog.controls) {
        if (control->kind == ControlKind::TextView && (control->style & WS_VISIBLE) &&
            !(control->style & WS_DISABLED)) {
            return control->window;
        }
    }
    return nullptr;
}

// Accepts the dialog's window and its direct children only; a null window belongs to no open
// dialog.
bool belongsTo(HWND window, const Dialog& dialog)
{
    return window == dialog.window || (window && GetParent(window) == dialog.window);
}

Control* focusedControl(const Dialog& dialog)
{
    for (const auto& control : dialog.controls) {
        if (control->window == GetFocus()) {
            return control.get();
        }
    }
    return nullptr;
}

// The focus goes to the control `step` stops after the focused one (before
// it for a negative step), round the ends.
void moveFocus(const Dialog& dialog, int step)
{
    // Collected in template order, which is therefore the Tab order.
    std::vector<Control*> stops;
    for (const auto& control : dialog.controls) {
        if (takesKeyboardFocus(*control)) {
            stops.push_back(control.get());
        }
    }
    if (stops.empty()) {
        return;
    }
    // Signed, because the sum below may start from -1.
    const auto count = static_cast<int>(stops.size());
    const auto here = std::find(stops.begin(), stops.end(), focusedControl(dialog));
    // When the focus is on no stop, the start is chosen so that a forward step lands on the first
    // one and a backward step on the last. With 4 stops, from -1 a step of 1 gives (-1 + 1 + 4) %
    // 4 = 0, and from 0 a step of -1 gives 3.
    const int from =
        here == stops.end() ? (step > 0 ? -1 : 0) : static_cast<int>(here - stops.begin());
    SetFocus(stops[static_cast<std::size_t>((from + step + count) % count)]->window);
}

// An arrow key on a radio button checks the group's next one (the previous
// for Up and Left), round the ends, and gives it the focus.
bool moveInGroup(const Dialog& dialog, Control& focused, WPARAM key)
{
    if (focused.kind != ControlKind::RadioButton ||
        (key != VK_UP && key != VK_DOWN && key != VK_LEFT && key != VK_RIGHT)) {
        return false;
    }
    std::vector<Control*> group;
    for (const auto& control : dialog.controls) {
        if (control->kind == ControlKind::RadioButton && control->group == focused.group &&
            (control->style & WS_VISIBLE) && !(control->style & WS_DISABLED)) {
            group.push_back(control.get());
        }
    }
    const auto count = static_cast<int>(group.size());
    const int here =
        static_cast<int>(std::find(group.begin(), group.end(), &focused) - group.begin());
    const int step = key == VK_UP || key == VK_LEFT ? -1 : 1;
    // Adding the count keeps the index from going negative: in a group of three, Up on the first
    // gives (0 - 1 + 3) % 3 = 2. A button alone in its group comes back to itself and is clicked
    // again.
    Control& next = *group[static_cast<std::size_t>((here + step + count) % count)];
    SetFocus(next.window);
    clickButton(next);
    return true;
}

// The first key pressed in a dialog shows the focus mark from then on.
void showFocusMark(Dialog& dialog)
{
    if (dialog.focusShown) {
        return;
    }
    dialog.focusShown = true;
    if (Control* focused = focusedControl(dialog)) {
        repaintControl(*focused);
    }
}

// Tab and Shift+Tab move the focus, the arrow keys move it in a radio group.
// The control that took the focus is read out.
bool focusKey(Dialog& dialog, const MSG& message)
{
    bool moved = false;
    // Tab counts as handled even when the dialog has no stop to move to, so it is not passed on to
    // a control.
    if (message.wParam == VK_TAB) {
        moveFocus(dialog, (currentKeyState() & MOD_SHIFT) != 0 ? -1 : 1);
        moved = true;
    } else if (Control* focused = focusedControl(dialog)) {
        moved = moveInGroup(dialog, *focused, message.wParam);
    }
    if (moved) {
        // Looked up again, since the focus has just moved.
        if (const Control* focused = focusedControl(dialog)) {
            tellControl(*focused);
        }
    }
    return moved;
}

// Enter presses the default push button (IDOK without one). Escape does what
// the navigation bar's "ok" does in a dialog that shows it, and cancels any
// other (a message box).
bool dialogKey(Dialog& dialog, const MSG& message)
{
    // Keys for other windows and messages other than WM_KEYDOWN are left to the normal dispatch.
    if (message.message != WM_KEYDOWN || !belongsTo(message.hwnd, dialog)) {
        return false;
    }
    // Comes before the focus moves, so that the control which receives it is already drawn with
    // its mark.
    showFocusMark(dialog);
    if (focusKey(dialog, message)) {
        return true;
    }
    if (message.wParam == VK_RETURN) {
        const auto found =
            std::find_if(dialog.controls.begin(), dialog.controls.end(), [](const auto& control) {
                return control->kind == ControlKind::DefaultPushButton;
            });
        int id = found == dialog.controls.end() ? IDOK : (*found)->id;
        HWND button = found == dialog.controls.end() ? nullptr : (*found)->window;
        // Sent to the dialog as if the button had been clicked. Without a default button the id is
        // IDOK and the button handle is null.
        SendMessageW(dialog.window, WM_COMMAND, commandWParam(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return true;
    }
    if (message.wParam == VK_ESCAPE) {
        // SHInitDialog sets this when the program asks for the "ok" button.
        if (dialog.doneButton) {
            SendMessageW(dialog.window, WM_COMMAND, commandWParam(IDOK, 0), 0);
        } else {
            SendMessageW(dialog.window, WM_COMMAND, commandWParam(IDCANCEL, BN_CLICKED), 0);
        }
        return true;
    }
    return false;
}

void runLoop(Dialog& dialog)
{
    // The loop ends after EndDialog, and also when the window was destroyed without it. Both are
    // checked before waiting, as GetMessageW could otherwise block with the dialog already over.
    while (!dialog.ended && IsWindow(dialog.window)) {
        MSG message{};
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT is posted again so that the loops outside this one end as well. The result
            // stays at the value runModal set beforehand, unless EndDialog has replaced it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (got < 0) {
            return;
        }
        if (!dialogKey(dialog, message)) {
            DispatchMessageW(&message);
        }
    }
}

// Group boxes go beneath the other controls, the larger ones lowest, so that
// the controls they frame lie above them in the window order.
std::vector<std::size_t> creationOrder(const Dialog& dialog)
{
    std::vector<std::size_t> order(dialog.controls.size());
    std::iota(order.begin(), order.end(), 0);
    // The lowest rank is created first. A group box of 100 by 50 gets -5001, one of 20 by 10 gets
    // -201 and other controls get 0. The extra -1 puts even a box without area before the ordinary
    // controls.
    auto rank = [&dialog](std::size_t index) {
        const Control& control = *dialog.controls[index];
        if (control.kind != ControlKind::GroupBox) {
            return 0L;
        }
        const RECT& r = control.rect;
        return -1L - static_cast<long>(r.right - r.left) * (r.bottom - r.top);
    };
    // Stable, so controls of equal rank keep their template order.
    std::stable_sort(order.begin(), order.end(),
                     [&rank](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    return order;
}

void addTemplateControls(Dialog& dialog, const DLGTEMPLATE& dialogTemplate)
{
    const FontMetrics& metrics = dialogFontMetrics();
    // Runs parallel to dialog.controls: an item of an unknown class is added to neither, so one
    // index serves both.
    std::vector<const DLGITEMTEMPLATE*> items;
    int group = 0;
    for (WORD i = 0; dialogTemplate.items && i < dialogTemplate.cdit; ++i) {
        const DLGITEMTEMPLATE& item = dialogTemplate.items[i];
        // A WS_GROUP on the first item opens no new group, as group 0 is already open. With the
        // style on items 0 and 3, items 0 to 2 are in group 0 and the later ones in group 1. Items
        // that are skipped below still count here.
        if (i > 0 && (item.style & WS_GROUP)) {
            ++group;
        }
        // Held by pointer so that the address attached to the window stays valid when the vector
        // moves its elements.
        auto control = std::make_unique<Control>();
        if (!controlKind(item.windowClass, item.style, &control->kind)) {
            continue;
        }
        control->dialog = &dialog;
        control->id = item.id;
        control->style = item.style;
        control->extendedStyle = item.dwExtendedStyle;
        control->group = group;
        control->rect =
            dialogUnitsToPixels(item.x, item.y, item.cx, item.cy, metrics.baseX, metrics.baseY);
        dialog.controls.push_back(std::move(control));
        items.push_back(&item);
    }
    // Windows are made in a second pass, because their order depends on the kinds and sizes of all
    // the controls.
    for (std::size_t index : creationOrder(dialog)) {
        createControlWindow(*dialog.controls[index], items[index]->text, items[index]->resource);
    }
    // A control whose window could not be made still has a null handle and is dropped. This has to
    // wait until the loop above is done, since removing entries would shift its indexes.
    auto& controls = dialog.controls;
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [](const auto& control) { return !control->window; }),
                   controls.end());
}

void forgetDialog(Dialog& dialog)
{
    auto& dialogs = openDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), &dialog), dialogs.end());
}

}  // namespace

void registerDialogClass() { registerShellClass(DialogClass, dialogProc); }

Dialog* findDialog(HWND window)
{
    for (Dialog* dialog : openDialogs()) {
        // A null handle must not match a record that has no window yet.
        if (window && dialog->window == window) {
            return dialog;
        }
    }
    return nullptr;
}

int captionStripHeight() { return lineHeight() + 6; }

// Having the focus is not enough: the mark stays hidden until a key has been pressed in the
// dialog.
bool showsFocus(const Control& control)
{
    return control.focused && control.dialog != nullptr && control.dialog->focusShown;
}

bool createDialogWindow(Dialog& dialog, const RECT& rect, LPCWSTR caption)
{
    // Owned by its owner: it goes when the owner is destroyed.
    HWND window = CreateWindowExW(0, DialogClass, caption ? caption : L"", WS_POPUP, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                  dialog.owner, nullptr, dialog.instance, nullptr);
    if (!window) {
        return false;
    }
    dialog.window = window;
    // Without this, dialogProc finds no record and the program's procedure is never called.
    attachState(window, &dialog);
    return true;
}

INT_PTR runModal(Dialog& dialog, LPARAM initParam, INT_PTR quitResult)
{
    // Set first, so that it is what remains when the loop ends without EndDialog.
    dialog.result = quitResult;
    closeMenuBarPopups();
    // Must come before WM_INITDIALOG, whose handler may already call GetDlgItem, SHInitDialog or
    // EndDialog.
    openDialogs().push_back(&dialog);
    beginModal(dialog.window, dialog.owner);

    try {
        HWND focus = defaultFocus(dialog);
        LRESULT defaultFocusWanted =
            SendMessageW(dialog.window, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
        // A procedure that ended the dialog during WM_INITDIALOG gets no visible window and no
        // loop.
        if (!dialog.ended && IsWindow(dialog.window)) {
            // A nonzero answer accepts the proposed focus, or the dialog itself if there was none.
            // Zero means the procedure has set the focus, which is read back before showing and
            // activating the window can change it.
            HWND chosen = defaultFocusWanted ? (focus ? focus : dialog.window) : GetFocus();
            ShowWindow(dialog.window, SW_SHOW);
            SetForegroundWindow(dialog.window);
            // A focus left in some other window is not carried over.
            if (chosen && belongsTo(chosen, dialog)) {
                SetFocus(chosen);
            }
            tellDialog(dialog);
            runLoop(dialog);
        }
    } catch (...) {
        // The host stopped the run from inside the loop: the program has
        // ended, so every window goes now, while this record still lives.
        destroyAllWindows();
        // The owner was destroyed with the other windows, so none is passed.
        endModal(dialog.window, nullptr);
        forgetDialog(dialog);
        throw;
    }

    // The owner is enabled before the dialog goes; otherwise the system would have to activate
    // some other window in its place.
    endModal(dialog.window, dialog.owner);
    if (IsWindow(dialog.window)) {
        DestroyWindow(dialog.window);
    }
    // Forgotten only after DestroyWindow, so that the procedure can still reach its controls while
    // it handles WM_DESTROY.
    forgetDialog(dialog);
    refreshNavigationBar();
    return dialog.result;
}

}  // namespace device::shell

namespace shell = device::shell;

// Returns -1 for a null template or when the window cannot be created, and 0 when WM_QUIT ends the
// dialog; otherwise the value given to EndDialog.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM initParam)
{
    if (!dialogTemplate) {
        return -1;
    }
    const device::FontMetrics& metrics = device::dialogFontMetrics();
    shell::Dialog dialog;
    dialog.owner = owner;
    dialog.instance = instance;
    dialog.procedure = procedure;
    dialog.border = (dialogTemplate->style & WS_BORDER) != 0;
    RECT rect = shell::placeDialog(*dialogTemplate, metrics.baseX, metrics.baseY);
    if (!shell::createDialogWindow(dialog, rect, dialogTemplate->caption)) {
        return -1;
    }
    shell::addTemplateControls(dialog, *dialogTemplate);
    return shell::runModal(dialog, initParam, 0);
}

// Returns to its caller with the window hidden but alive. The dialog is destroyed once control is
// back in runModal. If called again before that, the later result counts.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    shell::Dialog* found = shell::findDialog(dialog);
    if (!found) {
        return FALSE;
    }
    found->ended = true;
    found->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    shell::Control* control = shell::findControl(dialog, id);
    return control ? control->window : nullptr;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    shell::Control* control = shell::findControl(dialog, id);
    if (!control) {
        return FALSE;
    }
    shell::setControlText(*control, text);
    return TRUE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity)
{
    shell::Control* control = shell::findControl(dialog, id);
    if (!buffer || capacity <= 0) {
        return 0;
    }
    std::wstring text = control ? shell::controlText(*control) : std::wstring();
    // One place is kept for the terminator: "Cancel" with a capacity of 5 gives "Canc" and returns
    // 4. An unknown control gives an empty string and 0.
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<UINT>(count);
}

// Goes by the id range alone, not by kind or radio group. A check value outside the range clears
// every control in it.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    shell::Dialog* found = shell::findDialog(dialog);
    if (!found) {
        return FALSE;
    }
    for (const auto& control : found->controls) {
        if (control->id >= first && control->id <= last) {
            shell::setChecked(*control, control->id == check);
        }
    }
    return TRUE;
}

// Zero can be the control's own answer or mean that there is no such control.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SHInitDialog(SHINITDLGINFO* info)
{
    shell::Dialog* dialog = info ? shell::findDialog(info->hDlg) : nullptr;
    if (!dialog) {
        return FALSE;
    }
    // Without this mask bit the "ok" button stays as it was. Setting it also makes Escape send
    // IDOK instead of IDCANCEL.
    if (info->dwMask & SHIDIM_FLAGS) {
        dialog->doneButton = (info->dwFlags & SHIDIF_DONEBUTTON) != 0;
        shell::refreshNavigationBar();
    }
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) { return TRUE; }
