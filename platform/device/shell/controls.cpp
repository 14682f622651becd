/*
 * Turns dialog template items into live child windows and gives the rest of the shell one way to
 * read and change them. controlKind classifies an item, and createControlWindow then makes its
 * window inside the dialog's window, which must already exist, and attaches the Control record to
 * it. From then on edits keep their text in that record, while other kinds keep it as the window's
 * title. detachControl undoes the attachment when the window goes.
 */
#include "platform/device/shell/controls.h"

#include <algorithm>
#include <cstring>

#include "platform/api/resources.h"
#include "platform/device/core/names.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

LPCWSTR classOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Text:
    case ControlKind::Picture:
    case ControlKind::Icon: return WC_STATIC;
    case ControlKind::LineEdit:
    case ControlKind::TextView: return WC_EDIT;
    default: return WC_BUTTON;
    }
}

// A bitmap static takes the size of its picture.
void loadPicture(Control& control, WORD resource)
{
    control.picture = LoadBitmapW(control.dialog->instance, MAKEINTRESOURCEW(resource));
    BITMAP info{};
    // The rectangle changes only when the bitmap loaded, so a failed load keeps the template's
    // size. With left 10 and a picture 32 wide, right becomes 42.
    if (control.picture && GetObjectW(control.picture, sizeof info, &info)) {
        control.rect.right = control.rect.left + info.bmWidth;
        control.rect.bottom = control.rect.top + info.bmHeight;
        MoveWindow(control.window, control.rect.left, control.rect.top, info.bmWidth, info.bmHeight,
                   FALSE);
    }
}

}  // namespace

// Writes the kind only when it returns true. Icon is not produced here: a static that is not a
// bitmap counts as Text.
bool controlKind(LPCWSTR windowClass, DWORD style, ControlKind* kind)
{
    if (!windowClass) {
        return false;
    }
    if (sameName(windowClass, WC_STATIC)) {
        *kind = (style & SS_TYPEMASK) == SS_BITMAP ? ControlKind::Picture : ControlKind::Text;
        return true;
    }
    if (sameName(windowClass, WC_EDIT)) {
        *kind = (style & ES_MULTILINE) ? ControlKind::TextView : ControlKind::LineEdit;
        return true;
    }
    if (!sameName(windowClass, WC_BUTTON)) {
        return false;
    }
    // The button type is a number in the low bits, not a set of flags, so the masked value is
    // compared whole. Types without a case become push buttons.
    switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: *kind = ControlKind::DefaultPushButton; break;
    case BS_AUTOCHECKBOX: *kind = ControlKind::CheckBox; break;
    case BS_GROUPBOX: *kind = ControlKind::GroupBox; break;
    case BS_AUTORADIOBUTTON: *kind = ControlKind::RadioButton; break;
    default: *kind = ControlKind::PushButton; break;
    }
    return true;
}

void registerControlClasses()
{
    registerShellClass(WC_BUTTON, buttonProc);
    registerShellClass(WC_EDIT, editProc);
    registerShellClass(WC_STATIC, staticProc);
}

bool createControlWindow(Control& control, LPCWSTR text, WORD resource)
{
    const RECT& r = control.rect;
    bool editing = control.kind == ControlKind::LineEdit || control.kind == ControlKind::TextView;
    // The window starts hidden whatever its style says, so that it appears only once its picture
    // size and text are set. An edit starts with an empty title because its text belongs in the
    // record, which is not attached yet.
    HWND window = CreateWindowExW(
        control.extendedStyle, classOf(control.kind), editing || !text ? L"" : text,
        (control.style | WS_CHILD) & ~WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
        control.dialog->window, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.id)),
        control.dialog->instance, nullptr);
    if (!window) {
        return false;
    }
    control.window = window;
    attachState(window, &control);
    if (control.kind == ControlKind::Picture) {
        loadPicture(control, resource);
    }
    // Must follow attachState: the edit's text is laid into the state that its window procedure
    // works from.
    if (editing && text) {
        setControlText(control, text);
    }
    if (control.style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return true;
}

void setControlText(Control& control, LPCWSTR text)
{
    // Null counts as empty. The copy also lets the caller pass a pointer into the control's own
    // text.
    std::wstring value = text ? text : L"";
    switch (control.kind) {
    case ControlKind::LineEdit: setLineEditText(control, value); break;
    case ControlKind::TextView: setTextViewText(control, value); break;
    default: SetWindowTextW(control.window, value.c_str()); break;
    }
}

std::wstring controlText(const Control& control)
{
    switch (control.kind) {
    case ControlKind::LineEdit: return control.edit.text;
    case ControlKind::TextView: return control.view.text;
    default: return windowText(control.window);
    }
}

// Repaints only on a real change, and leaves the other radio buttons of the group as they are.
void setChecked(Control& control, bool checked)
{
    if (control.checked != checked) {
        control.checked = checked;
        repaintControl(control);
    }
}

bool takesFocus(const Control& control)
{
    return (control.style & WS_TABSTOP) && !(control.style & WS_DISABLED) &&
           (control.style & WS_VISIBLE);
}

bool takesKeyboardFocus(const Control& control)
{
    if (!(control.style & WS_VISIBLE) || (control.style & WS_DISABLED)) {
        return false;
    }
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::LineEdit:
    case ControlKind::TextView: return true;
    case ControlKind::RadioButton: {
        const Control* stop = nullptr;
        for (const auto& other : control.dialog->controls) {
            const bool inGroup =
                other->kind == ControlKind::RadioButton && other->group == control.group;
            // The first button of the group is taken, then gives way to the first checked one.
            // With A clear, B checked and C clear, A is replaced by B and C changes nothing, so
            // only B is a stop.
            if (inGroup && (stop == nullptr || (other->checked && !stop->checked))) {
                stop = other.get();
            }
        }
        return stop == &control;
    }
    default: return takesFocus(control);
    }
}

void repaintControl(const Control& control)
{
    // InvalidateRect with a null window would repaint every window on the screen.
    if (control.window) {
        InvalidateRect(control.window, nullptr, TRUE);
    }
}

void detachControl(Control& control)
{
    if (GetCapture() == control.window) {
        ReleaseCapture();
    }
    if (control.picture) {
        DeleteObject(control.picture);
        control.picture = nullptr;
    }
    attachState<Control>(control.window, nullptr);
}

LRESULT copyLine(const std::wstring& line, LPARAM buffer)
{
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    if (!out) {
        return 0;
    }
    WORD capacity = 0;
    // The capacity must be read before the copy overwrites it. A capacity of 2 with the line "abc"
    // copies "ab" and returns 2.
    std::memcpy(&capacity, out, sizeof capacity);
    std::size_t count = std::min<std::size_t>(capacity, line.size());
    std::copy_n(line.begin(), count, out);
    return static_cast<LRESULT>(count);
}

}  // namespace device::shell
