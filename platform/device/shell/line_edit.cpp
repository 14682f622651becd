// The edit class: its common messages, and the single-line edit with its
// caret and horizontal auto-scroll.
#include <algorithm>

#include "platform/device/host.h"
#include "platform/device/shell/controls.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int Margin = 2;
constexpr std::size_t LargestLimit = 0x7FFFFFFE;
constexpr WCHAR HighestTyped = 0xFF;

RECT textArea(const Control& control)
{
    RECT area = clientRect(control.window);
    if (hasEditEdge(control)) {
        area = inset(area, 2);
    }
    area.left += Margin;
    area.right -= Margin;
    return area;
}

// Needs from <= to; paint can rely on it because scrollToCaret keeps firstShown at or before the
// caret.
int extent(HDC dc, const std::wstring& text, std::size_t from, std::size_t to)
{
    return textWidth(dc, text.c_str() + from, static_cast<int>(to - from));
}

int charWidth(HDC dc, const std::wstring& text, std::size_t at)
{
    return textWidth(dc, text.c_str() + at, 1);
}

// Keeps the caret inside the text area, and shows as much of the text as
// fits once the text left of the view could come back. Widths add up
// character by character, so each step measures only what is in view.
void scrollToCaret(Control& control, HDC dc)
{
    LineEditState& edit = control.edit;
    RECT area = textArea(control);
    int width = area.right - area.left;
    edit.caret = std::min(edit.caret, edit.text.size());
    // A caret left of the view pulls the view back to it; the loop below handles only a caret too
    // far right.
    edit.firstShown = std::min(edit.firstShown, edit.caret);

    // The leftmost start from which the text up to the caret still fits.
    std::size_t start = edit.caret;
    for (int run = 0; start > edit.firstShown; --start) {
        run += charWidth(dc, edit.text, start - 1);
        // Stopping at equality leaves a free pixel column for the caret itself. With a width of 20
        // and characters of 6, the runs are 6, 12, 18 and then 24, so three characters stay to the
        // left of the caret.
        if (run >= width) {
            break;
        }
    }
    if (start > edit.firstShown) {
        edit.firstShown = start;
    }

    int tail = 0;
    for (std::size_t i = edit.firstShown; i < edit.text.size() && tail < width; ++i) {
        tail += charWidth(dc, edit.text, i);
    }
    // After a deletion the view may have room to spare, so hidden characters return from the left
    // for as long as the visible text stays narrower than the area.
    while (edit.firstShown > 0 && tail + charWidth(dc, edit.text, edit.firstShown - 1) < width) {
        tail += charWidth(dc, edit.text, --edit.firstShown);
    }
}

// Every edit and caret move ends here. The view is settled first because painting starts at
// firstShown. SetWindowTextW then comes back to editProc as WM_SETTEXT, where the comparison with
// the control's own text stops it from being set again.
void changed(Control& control)
{
    {
        WindowDC dc(control.window);
        scrollToCaret(control, dc.dc());
    }
    SetWindowTextW(control.window, control.edit.text.c_str());
    repaintControl(control);
}

// Only characters from firstShown on are considered, so a click left of the text gives firstShown
// and one past the last character gives the end of the text.
std::size_t caretAt(const Control& control, int x)
{
    const LineEditState& edit = control.edit;
    WindowDC dc(control.window);
    int offset = x - textArea(control).left;
    std::size_t caret = edit.firstShown;
    for (int left = 0; caret < edit.text.size(); ++caret) {
        int right = left + charWidth(dc.dc(), edit.text, caret);
        // The nearer side of the character wins. For one spanning 0 to 7 the midpoint is 4: offset
        // 3 puts the caret before it, offset 4 moves on to the next.
        if (offset < (left + right + 1) / 2) {
            break;
        }
        left = right;
    }
    return caret;
}

void paint(const Control& control, HDC dc)
{
    const LineEditState& edit = control.edit;
    RECT client = clientRect(control.window);
    fill(dc, client, White);
    if (hasEditEdge(control)) {
        sunkenEdge(dc, client);
    }
    RECT area = textArea(control);
    // The substr call needs firstShown to be no greater than the text's length, which
    // scrollToCaret ensures after each change.
    drawText(dc, edit.text.substr(edit.firstShown), area, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             Black);
    if (control.focused) {
        int x = area.left + extent(dc, edit.text, edit.firstShown, edit.caret);
        int top = (area.top + area.bottom - lineHeight()) / 2;
        // The caret is one pixel wide and as tall as a line, cut to the text area when the line is
        // taller than the box.
        fill(dc,
             RECT{x, std::max(top, static_cast<int>(area.top)), x + 1,
                  std::min(top + lineHeight(), static_cast<int>(area.bottom))},
             Black);
    }
}

void type(Control& control, WPARAM character)
{
    LineEditState& edit = control.edit;
    // Backspace also arrives as a character, 0x08; dropping control codes here leaves it to key,
    // which acts on VK_BACK. The limit stops typing only: text set by setLineEditText is not
    // checked against it.
    if (character < 0x20 || character == 0x7F || character > HighestTyped ||
        (control.style & ES_READONLY) || edit.text.size() >= edit.limit) {
        return;
    }
    edit.text.insert(edit.caret, 1, static_cast<WCHAR>(character));
    ++edit.caret;
    changed(control);
}

// A handled key repaints even when it changed nothing, such as VK_LEFT at the start; other keys
// return without touching the control.
void key(Control& control, WPARAM virtualKey)
{
    LineEditState& edit = control.edit;
    bool editable = !(control.style & ES_READONLY);
    switch (virtualKey) {
    case VK_BACK:
        if (editable && edit.caret > 0) {
            // The caret steps back first, so it names the character to erase and already stands
            // where the gap closes.
            edit.text.erase(--edit.caret, 1);
        }
        break;
    case VK_DELETE:
        if (editable && edit.caret < edit.text.size()) {
            edit.text.erase(edit.caret, 1);
        }
        break;
    case VK_LEFT:
        if (edit.caret > 0) {
            --edit.caret;
        }
        break;
    case VK_RIGHT: edit.caret = std::min(edit.caret + 1, edit.text.size()); break;
    case VK_HOME: edit.caret = 0; break;
    case VK_END: edit.caret = edit.text.size(); break;
    default: return;
    }
    changed(control);
}

// The capacity includes the terminating null but the returned count does not: a capacity of 5 and
// the text "abcdef" copy four characters and a null, and return 4.
LRESULT copyText(const Control& control, WPARAM capacity, LPARAM buffer)
{
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    if (!out || capacity == 0) {
        return 0;
    }
    std::wstring text = controlText(control);
    std::size_t count = std::min<std::size_t>(capacity - 1, text.size());
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

}  // namespace

bool hasEditEdge(const Control& control)
{
    return (control.style & WS_BORDER) || (control.extendedStyle & WS_EX_CLIENTEDGE);
}

void setLineEditText(Control& control, const std::wstring& text)
{
    control.edit.text = text;
    control.edit.caret = text.size();
    // Starting from zero lets scrollToCaret work out the view afresh instead of from the previous
    // text's scroll position.
    control.edit.firstShown = 0;
    changed(control);
}

LRESULT lineEditMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam)
{
    LineEditState& edit = control.edit;
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(control.window);
        paint(control, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Taking the focus first means the focused flag is set by the time changed repaints, so
        // the caret shows at the clicked place.
        SetFocus(control.window);
        edit.caret = caretAt(control, pointerX(lParam));
        changed(control);
        return 0;
    case WM_CHAR: type(control, wParam); return 0;
    case WM_KEYDOWN: key(control, wParam); return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, and greater values are cut to it. Lowering the limit
        // does not shorten text already present.
        edit.limit = wParam ? std::min<std::size_t>(wParam, LargestLimit) : LargestLimit;
        return 0;
    case EM_GETLINE: return copyLine(edit.text, lParam);
    case EM_GETLINECOUNT: return 1;
    case EM_SETSEL:
        // No selection is kept: the caret goes to the end of the range.
        edit.caret = lParam < 0 ? edit.text.size() : static_cast<std::size_t>(lParam);
        changed(control);
        return 0;
    default: return DefWindowProcW(control.window, message, wParam, lParam);
    }
}

// Handles what both kinds of edit share and passes the rest on by kind. A window without a Control
// attached gets the default handling.
LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control* control = stateOf<Control>(window);
    if (!control) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        control->focused = message == WM_SETFOCUS;
        if (control->kind == ControlKind::LineEdit) {
            // Only the line edit asks the host for text input; a text view takes the focus without
            // it.
            host().wantText(control->focused);
        }
        repaintControl(*control);
        return 0;
    case WM_SETTEXT: {
        // The edit keeps the window text in step with its own; only a text
        // set from outside replaces it.
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        if (std::wstring(text ? text : L"") != controlText(*control)) {
            setControlText(*control, text);
        }
        return TRUE;
    }
    case WM_GETTEXT: return copyText(*control, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(controlText(*control).size());
    case WM_DESTROY:
        // Gone with the focus: no WM_KILLFOCUS comes.
        if (control->focused && control->kind == ControlKind::LineEdit) {
            host().wantText(false);
        }
        detachControl(*control);
        return 0;
    default:
        return control->kind == ControlKind::TextView
                   ? textViewMessage(*control, message, wParam, lParam)
                   : lineEditMessage(*control, message, wParam, lParam);
    }
}

}  // namespace device::shell
