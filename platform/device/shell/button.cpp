// Push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>
#include <memory>

#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/pictures.h"
#include "platform/device/shell/reading.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int LabelGap = 4;
constexpr int GroupTextLeft = 6;

// A default button spends its outermost pixel on a black frame and draws the rest as a plain
// button one pixel smaller on each side.
void paintPushButton(const Control& control, HDC dc, const RECT& client)
{
    RECT face = client;
    if (control.kind == ControlKind::DefaultPushButton) {
        frame(dc, face, Black);
        face = inset(face, 1);
    }
    fill(dc, face, Face);
    if (control.pressed) {
        frame(dc, face, Shadow);
        // Shifted only after the face and its frame are drawn, so just the text and the focus mark
        // move down and right by one pixel.
        OffsetRect(&face, 1, 1);
    } else {
        raisedEdge(dc, face);
    }
    drawText(dc, windowText(control.window), face, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Black);
    if (showsFocus(control)) {
        focusMark(dc, inset(face, 2));
    }
}

// The picture stands at the left, centred in height, and the label starts LabelGap pixels after
// it: a picture 13 wide puts the text at x = 17.
void paintChoice(const Control& control, HDC dc, const RECT& client)
{
    fill(dc, client, White);
    Picture picture = control.kind == ControlKind::RadioButton
                          ? (control.checked ? Picture::RadioOn : Picture::RadioOff)
                          : (control.checked ? Picture::CheckOn : Picture::CheckOff);
    SIZE size = pictureSize(picture);
    drawPicture(dc, picture, 0, (client.bottom - size.cy) / 2, White);
    RECT label{size.cx + LabelGap, 0, client.right, client.bottom};
    const std::wstring text = windowText(control.window);
    drawText(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, Black);
    if (showsFocus(control)) {
        // Hugs the text with one pixel to spare on either side, rather than the whole label area;
        // a text too long for the control has its mark stop at the right edge.
        focusMark(dc, RECT{label.left - 1, 0,
                           std::min<LONG>(label.left + textWidth(dc, text) + 1, client.right),
                           client.bottom});
    }
}

// The frame around the group with its text on the top edge. The controls of
// the group lie above it, so its white leaves them alone.
void paintGroupBox(const Control& control, HDC dc, const RECT& client)
{
    // The order matters: background, then frame, then the white gap in the frame, then the text in
    // that gap.
    fill(dc, client, White);
    int middle = lineHeight() / 2;
    frame(dc, RECT{0, middle, client.right, client.bottom}, Shadow);
    std::wstring text = windowText(control.window);
    if (text.empty()) {
        return;
    }
    int width = textWidth(dc, text);
    // Cuts the top edge where the text goes, two pixels wider on both sides: a text 30 wide clears
    // x from 4 to 38. The bottom is middle + 1 so that the row of the frame's line is cleared too.
    fill(dc, RECT{GroupTextLeft - 2, 0, GroupTextLeft + width + 2, middle + 1}, White);
    drawText(dc, text, RECT{GroupTextLeft, 0, client.right, lineHeight()},
             DT_LEFT | DT_TOP | DT_SINGLELINE, Black);
}

void paint(const Control& control, HDC dc)
{
    RECT client = clientRect(control.window);
    switch (control.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: paintChoice(control, dc, client); break;
    case ControlKind::GroupBox: paintGroupBox(control, dc, client); break;
    default: paintPushButton(control, dc, client); break;
    }
}

// An auto radio button checks itself and unchecks the others of its group.
void checkInGroup(Control& control)
{
    for (const auto& other : control.dialog->controls) {
        // The kind is tested as well as the group, since a check box with the same group value
        // must keep its state.
        if (other->kind == ControlKind::RadioButton && other->group == control.group) {
            setChecked(*other, other.get() == &control);
        }
    }
}

// Changes the state first and then sends WM_COMMAND, so a dialog that asks for the check in its
// handler gets the new one. SendMessageW returns only after the handler has run, which may have
// ended the dialog by then.
void click(Control& control)
{
    if (control.kind == ControlKind::CheckBox) {
        setChecked(control, !control.checked);
    } else if (control.kind == ControlKind::RadioButton) {
        checkInGroup(control);
    }
    SendMessageW(control.dialog->window, WM_COMMAND, commandWParam(control.id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(control.window));
}

// Space pressed it and the dialog stays: a choice reads its new state, a
// push button the whole dialog, whose texts it may have changed.
void toldAfterClick(const Control& control)
{
    const Dialog& dialog = *control.dialog;
    if (dialog.ended || !IsWindow(dialog.window)) {
        return;
    }
    if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton) {
        tellControl(control);
    } else {
        tellDialog(dialog);
    }
}

}  // namespace

// Lets other shell code click a button by the same path as the pointer. Nothing is read out here;
// only the space key does that.
void clickButton(Control& control) { click(control); }

namespace {

// Repaints only on a change, so pointer moves that stay on one side of the button's edge cost no
// drawing.
void setPressed(Control& control, bool pressed)
{
    if (control.pressed != pressed) {
        control.pressed = pressed;
        repaintControl(control);
    }
}

void stopTracking(Control& control)
{
    control.tracking = false;
    setPressed(control, false);
    // WM_CANCELMODE also comes here when no press is under way; a capture held by another window
    // must then be left alone.
    if (GetCapture() == control.window) {
        ReleaseCapture();
    }
}

}  // namespace

// A pointer press runs through three messages: down starts tracking, moves show whether a release
// would count, and up clicks only if it lands inside. Space clicks at once on key down, with no
// pressed look.
LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window with no control attached gets default handling, as nothing below works without the
    // state.
    Control* control = stateOf<Control>(window);
    if (!control) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Worked out for every message, but lParam holds a position only in the mouse messages, and
    // only those use the result.
    bool inside = contains(clientRect(window), pointerX(lParam), pointerY(lParam));
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(*control, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (control->kind != ControlKind::GroupBox) {
            control->tracking = true;
            setPressed(*control, true);
            // With the capture, moves and the release arrive even when the pointer has left the
            // button, so tracking can end.
            SetCapture(window);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (control->tracking) {
            // Leaving the button raises it without ending the tracking; coming back presses it
            // again.
            setPressed(*control, inside);
        }
        return 0;
    case WM_LBUTTONUP:
        if (control->tracking) {
            // The capture is released and the button raised before the click, because the dialog's
            // handler may open another window or end the dialog.
            stopTracking(*control);
            if (inside) {
                click(*control);
            }
        }
        return 0;
    case WM_CANCELMODE: stopTracking(*control); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && control->kind != ControlKind::GroupBox) {
            click(*control);
            toldAfterClick(*control);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        control->focused = message == WM_SETFOCUS;
        repaintControl(*control);
        return 0;
    case WM_SETTEXT: repaintControl(*control); return TRUE;
    case BM_GETCHECK: return static_cast<LRESULT>(control->checked ? BST_CHECKED : BST_UNCHECKED);
    // Any value but BST_CHECKED unchecks. The rest of a radio group is not touched here, unlike
    // with a click.
    case BM_SETCHECK: setChecked(*control, wParam == BST_CHECKED); return 0;
    case WM_DESTROY: detachControl(*control); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace device::shell
