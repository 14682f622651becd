// The multi-line read-only edit: its lines, the vertical scroll bar with its
// arrows, track and thumb, and the mouse wheel.
#include <algorithm>

#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/pictures.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int Margin = 2;
constexpr int ScrollBarWidth = 13;
constexpr int ArrowHeight = 13;
constexpr int MinimumThumb = 8;
constexpr int LinesPerNotch = 3;

// All rectangles are in client coordinates. layOut builds a new Layout from the control's size,
// style and lines for each use, so none may be kept across a change of these.
struct Layout {
    RECT text;
    RECT bar;  // empty without WS_VSCROLL
    RECT up;
    RECT down;
    RECT track;
    RECT thumb;  // empty while every line is shown
    int visibleLines;
    int lastFirstLine;
};

// The rectangles start zeroed, so without WS_VSCROLL the bar and its parts stay empty: hit tests
// on them fail and the track has length 0, which leaves the thumb empty too.
Layout layOut(const Control& control)
{
    const TextViewState& view = control.view;
    RECT inner = clientRect(control.window);
    if (hasEditEdge(control)) {
        inner = inset(inner, 2);
    }
    Layout layout{};
    layout.text = inner;
    if (control.style & WS_VSCROLL) {
        layout.bar = RECT{inner.right - ScrollBarWidth, inner.top, inner.right, inner.bottom};
        layout.text.right = layout.bar.left;
        layout.up =
            RECT{layout.bar.left, layout.bar.top, layout.bar.right, layout.bar.top + ArrowHeight};
        layout.down = RECT{layout.bar.left, layout.bar.bottom - ArrowHeight, layout.bar.right,
                           layout.bar.bottom};
        layout.track = RECT{layout.bar.left, layout.up.bottom, layout.bar.right, layout.down.top};
    }
    layout.text.left += Margin;
    layout.text.right -= Margin;
    int lines = static_cast<int>(view.lines.size());
    // A line that fits only partly is not counted: a height of 100 with lines of 12 shows 8. At
    // least 1 is reported, so that a page scroll still moves in a tiny view.
    layout.visibleLines =
        std::max(1, static_cast<int>(layout.text.bottom - layout.text.top) / lineHeight());
    // The largest first line that still fills the view: 30 lines with 8 visible give 22, and 0
    // means there is nothing to scroll.
    layout.lastFirstLine = std::max(0, lines - layout.visibleLines);

    int trackLength = layout.track.bottom - layout.track.top;
    // A positive lastFirstLine also means lines is above 0, so neither division below is by zero.
    // The length test keeps clamp's lower bound below its upper one.
    if (layout.lastFirstLine > 0 && trackLength > MinimumThumb) {
        int thumbLength =
            std::clamp(trackLength * layout.visibleLines / lines, MinimumThumb, trackLength);
        int top =
            layout.track.top + (trackLength - thumbLength) * view.firstLine / layout.lastFirstLine;
        layout.thumb = RECT{layout.track.left, top, layout.track.right, top + thumbLength};
    }
    return layout;
}

void paintArrow(HDC dc, const RECT& box, Picture arrow)
{
    fill(dc, box, Face);
    raisedEdge(dc, box);
    SIZE size = pictureSize(arrow);
    drawPicture(dc, arrow, (box.left + box.right - size.cx) / 2,
                (box.top + box.bottom - size.cy) / 2, Face);
}

void paintScrollBar(HDC dc, const Layout& layout)
{
    fill(dc, layout.track, RGB(224, 224, 224));
    paintArrow(dc, layout.up, Picture::ArrowUp);
    paintArrow(dc, layout.down, Picture::ArrowDown);
    if (!IsRectEmpty(&layout.thumb)) {
        fill(dc, layout.thumb, Face);
        raisedEdge(dc, layout.thumb);
    }
}

void paint(const Control& control, HDC dc)
{
    const TextViewState& view = control.view;
    Layout layout = layOut(control);
    RECT client = clientRect(control.window);
    fill(dc, client, White);
    if (hasEditEdge(control)) {
        sunkenEdge(dc, client);
    }
    int height = lineHeight();
    // Only whole lines are drawn; a text that ends early leaves the white fill below it.
    for (int i = 0; i < layout.visibleLines; ++i) {
        std::size_t line = static_cast<std::size_t>(view.firstLine) + static_cast<std::size_t>(i);
        if (line >= view.lines.size()) {
            break;
        }
        int top = layout.text.top + i * height;
        drawText(dc, view.lines[line], RECT{layout.text.left, top, layout.text.right, top + height},
                 DT_LEFT | DT_TOP | DT_SINGLELINE, Black);
    }
    if (control.style & WS_VSCROLL) {
        paintScrollBar(dc, layout);
    }
    if (showsFocus(control)) {
        focusMark(dc, RECT{layout.text.left - Margin, layout.text.top, layout.text.right + Margin,
                           layout.text.bottom});
    }
}

// Brings any requested line into range, so callers may pass -3 or the line count without checking.
// A request that changes nothing causes no repaint.
void scrollTo(Control& control, int firstLine)
{
    int clamped = std::clamp(firstLine, 0, layOut(control).lastFirstLine);
    if (clamped != control.view.firstLine) {
        control.view.firstLine = clamped;
        repaintControl(control);
    }
}

// Carries out a WM_VSCROLL. The position counts only for SB_THUMBTRACK, where it is the first line
// to show, not a pixel; other requests are relative to the present first line.
void scroll(Control& control, WORD request, int position)
{
    int page = layOut(control).visibleLines;
    int first = control.view.firstLine;
    switch (request) {
    case SB_LINEUP: scrollTo(control, first - 1); break;
    case SB_LINEDOWN: scrollTo(control, first + 1); break;
    case SB_PAGEUP: scrollTo(control, first - page); break;
    case SB_PAGEDOWN: scrollTo(control, first + page); break;
    case SB_THUMBTRACK: scrollTo(control, position); break;
    default: break;
    }
}

// Scrolls by sending the window WM_VSCROLL, so taps, drags and keys take the same path as a scroll
// message from elsewhere. The position travels in the high word, which textViewMessage reads back
// as a signed 16-bit number.
void requestScroll(Control& control, WORD request, int position = 0)
{
    SendMessageW(control.window, WM_VSCROLL, commandWParam(request, static_cast<WORD>(position)),
                 0);
}

// A tap on the scroll bar: an arrow scrolls a line, the track a page, the
// thumb starts a drag.
void tapScrollBar(Control& control, const Layout& layout, int x, int y)
{
    if (contains(layout.up, x, y)) {
        requestScroll(control, SB_LINEUP);
    } else if (contains(layout.down, x, y)) {
        requestScroll(control, SB_LINEDOWN);
    } else if (IsRectEmpty(&layout.thumb)) {
        // This test must come before the comparisons with the thumb: an empty thumb is all zeros,
        // and a tap on the track would count as below it and ask for a page down.
        return;
    } else if (y < layout.thumb.top) {
        requestScroll(control, SB_PAGEUP);
    } else if (y >= layout.thumb.bottom) {
        requestScroll(control, SB_PAGEDOWN);
    } else {
        // The distance from the thumb's top to the stylus, kept so that the thumb does not jump
        // under it. A value of 0 or more also marks a drag as going on; endDrag sets -1. The
        // capture keeps moves coming when the stylus leaves the window.
        control.view.grabOffset = y - layout.thumb.top;
        SetCapture(control.window);
    }
}

// The first line whose thumb lies where the stylus has dragged it.
void drag(Control& control, int y)
{
    Layout layout = layOut(control);
    // The pixels the thumb's top can travel. A thumb that fills the track leaves none, and the
    // division below would be by zero.
    int room = (layout.track.bottom - layout.track.top) - (layout.thumb.bottom - layout.thumb.top);
    if (room <= 0) {
        return;
    }
    int top = std::clamp(y - control.view.grabOffset - static_cast<int>(layout.track.top), 0, room);
    requestScroll(control, SB_THUMBTRACK, (top * layout.lastFirstLine + room / 2) / room);
}

// Also runs on WM_CANCELMODE when no drag is going on, so the capture is released only if this
// window holds it.
void endDrag(Control& control)
{
    control.view.grabOffset = -1;
    if (GetCapture() == control.window) {
        ReleaseCapture();
    }
}

void wheel(Control& control, WPARAM wParam)
{
    int delta = static_cast<SHORT>(HIWORD(wParam));
    // A turn smaller than WHEEL_DELTA (120) would divide to 0, so it counts as one full notch: -40
    // becomes -1 and scrolls three lines down. Positive turns scroll up.
    int notches = delta / WHEEL_DELTA;
    if (notches == 0 && delta != 0) {
        notches = delta > 0 ? 1 : -1;
    }
    scrollTo(control, control.view.firstLine - notches * LinesPerNotch);
}

void key(Control& control, WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_UP: requestScroll(control, SB_LINEUP); break;
    case VK_DOWN: requestScroll(control, SB_LINEDOWN); break;
    case VK_PRIOR: requestScroll(control, SB_PAGEUP); break;
    case VK_NEXT: requestScroll(control, SB_PAGEDOWN); break;
    // Home and End call scrollTo directly, since scroll has no case for top or bottom. End passes
    // the line count and leaves it to the clamp to find the last first line.
    case VK_HOME: scrollTo(control, 0); break;
    case VK_END: scrollTo(control, static_cast<int>(control.view.lines.size())); break;
    default: break;
    }
}

// Lines end at "\r\r\n" (a soft break) and at "\r\n".
std::vector<std::wstring> splitLines(const std::wstring& text)
{
    // Starting with one line means an empty text has one empty line, and a text ending in a break
    // has an empty last line: "a\r\r\nb\r\n" gives "a", "b" and "".
    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without this case the first "\r" of a soft break would stay in its line as a character.
        // The loop's own step skips the third character of the break. A lone "\r" or "\n" is kept
        // as text.
        if (text.compare(i, 3, L"\r\r\n") == 0) {
            lines.emplace_back();
            i += 2;
        } else if (text.compare(i, 2, L"\r\n") == 0) {
            lines.emplace_back();
            i += 1;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

}  // namespace

void setTextViewText(Control& control, const std::wstring& text)
{
    control.view.text = text;
    control.view.lines = splitLines(text);
    // The old first line may lie past the end of the new text. It is reset here rather than by
    // scrollTo, which would not repaint if it were 0 already.
    control.view.firstLine = 0;
    SetWindowTextW(control.window, text.c_str());
    repaintControl(control);
}

// The coordinates are taken from lParam for every message but mean something only for the mouse
// ones, where they are used. Results of 0 mark a message as handled; messages not listed go to
// DefWindowProcW.
LRESULT textViewMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam)
{
    TextViewState& view = control.view;
    int x = pointerX(lParam);
    int y = pointerY(lParam);
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(control.window);
        paint(control, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(control.window);
        Layout layout = layOut(control);
        if (contains(layout.bar, x, y)) {
            tapScrollBar(control, layout, x, y);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (view.grabOffset >= 0) {
            drag(control, y);
        }
        return 0;
    case WM_LBUTTONUP:
        if (view.grabOffset >= 0) {
            // The release may lie further on than the last move, so the thumb follows it once more
            // before the drag ends.
            drag(control, y);
            endDrag(control);
        }
        return 0;
    case WM_CANCELMODE: endDrag(control); return 0;
    case WM_VSCROLL: scroll(control, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_MOUSEWHEEL: wheel(control, wParam); return 0;
    case WM_KEYDOWN: key(control, wParam); return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(view.lines.size());
    case EM_GETFIRSTVISIBLELINE: return view.firstLine;
    // wParam is unsigned, so this one comparison turns away every index outside the lines; such a
    // request gets 0.
    case EM_GETLINE: return wParam < view.lines.size() ? copyLine(view.lines[wParam], lParam) : 0;
    default: return DefWindowProcW(control.window, message, wParam, lParam);
    }
}

}  // namespace device::shell
