/*
 * Draws the shell's outlines, edges and text straight onto a device context. Lines are filled
 * rectangles one pixel thick, and the edges combine two helpers, one for the top and left sides
 * and one for the bottom and right. Where sides meet, the one drawn later owns the corner, so the
 * order of calls shapes the result.
 */
#include "platform/device/shell/look.h"

#include "platform/device/gdi/font_metrics.h"

namespace device::shell {

void fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    // The brush is made anew on each call and would leak if it were not deleted here.
    DeleteObject(brush);
}

namespace {

// One-pixel lines along the rectangle's sides.
void topLeft(HDC dc, const RECT& r, COLORREF colour)
{
    fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
}

void bottomRight(HDC dc, const RECT& r, COLORREF colour)
{
    // FillRect leaves out the right and bottom coordinates, so the last row is bottom - 1.
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

}  // namespace

void frame(HDC dc, const RECT& rect, COLORREF colour)
{
    topLeft(dc, rect, colour);
    bottomRight(dc, rect, colour);
}

void focusMark(HDC dc, const RECT& rect)
{
    // From left 0 to right 5 this marks columns 0, 2 and 4.
    for (LONG x = rect.left; x < rect.right; x += 2) {
        fill(dc, RECT{x, rect.top, x + 1, rect.top + 1}, Black);
        fill(dc, RECT{x, rect.bottom - 1, x + 1, rect.bottom}, Black);
    }
    for (LONG y = rect.top; y < rect.bottom; y += 2) {
        fill(dc, RECT{rect.left, y, rect.left + 1, y + 1}, Black);
        fill(dc, RECT{rect.right - 1, y, rect.right, y + 1}, Black);
    }
}

void raisedEdge(HDC dc, const RECT& rect)
{
    bottomRight(dc, rect, Black);
    // One pixel shorter, so that the white does not cover the ends of the black lines.
    topLeft(dc, RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, White);
    RECT inner = inset(rect, 1);
    bottomRight(dc, inner, Shadow);
}

void sunkenEdge(HDC dc, const RECT& rect)
{
    topLeft(dc, rect, Shadow);
    bottomRight(dc, rect, White);
    RECT inner = inset(rect, 1);
    topLeft(dc, inner, Black);
    bottomRight(dc, inner, Face);
}

// On a white dialog a white lower edge would vanish; the face grey keeps
// the box closed while still lit from the top left.
void thinSunkenEdge(HDC dc, const RECT& rect)
{
    topLeft(dc, rect, Shadow);
    bottomRight(dc, rect, Face);
}

void drawText(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF colour)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next character.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
}

int textWidth(HDC dc, const WCHAR* text, int count)
{
    SIZE size{};
    if (count <= 0 || !GetTextExtentPoint32W(dc, text, count, &size)) {
        return 0;
    }
    return size.cx;
}

int lineHeight() { return dialogFontMetrics().height; }

RECT inset(RECT rect, int by)
{
    return RECT{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

}  // namespace device::shell
