// Static texts, pictures and the message box's icon.
#include "platform/device/shell/controls.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/pictures.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

UINT alignmentOf(DWORD style)
{
    // The alignment is a number in the low style bits, not a set of flags, so it is masked out and
    // compared whole.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return DT_CENTER;
    case SS_RIGHT: return DT_RIGHT;
    default: return DT_LEFT;
    }
}

void paintText(const Control& control, HDC dc, RECT client)
{
    fill(dc, client, White);
    if (control.style & SS_SUNKEN) {
        thinSunkenEdge(dc, client);
        // Moves the text area inside the one-pixel edge just drawn, so the text does not run over
        // it.
        client = inset(client, 1);
    }
    drawText(dc, windowText(control.window), client, alignmentOf(control.style) | DT_WORDBREAK,
             Black);
}

void paintPicture(const Control& control, HDC dc, const RECT& client)
{
    // Until a picture is set the area is plain white.
    if (!control.picture) {
        fill(dc, client, White);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, control.picture);
    // Copies pixel for pixel without scaling: a picture larger than the control is cut off at the
    // right and bottom.
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // Takes the picture out of the memory DC before that is deleted; the bitmap itself is not
    // freed here.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void paint(const Control& control, HDC dc)
{
    RECT client = clientRect(control.window);
    switch (control.kind) {
    case ControlKind::Picture: paintPicture(control, dc, client); break;
    case ControlKind::Icon:
        fill(dc, client, White);
        // The message box sizes its icon control with pictureSize, so the picture fills it
        // exactly.
        drawPicture(dc, Picture::Information, 0, 0, White);
        break;
    default: paintText(control, dc, client); break;
    }
}

}  // namespace

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control* control = stateOf<Control>(window);
    // Without an attached control there is nothing to paint from, so the message gets default
    // handling.
    if (!control) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(*control, scope.dc());
        return 0;
    }
    case WM_SETTEXT: repaintControl(*control); return TRUE;
    case WM_DESTROY: detachControl(*control); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace device::shell
