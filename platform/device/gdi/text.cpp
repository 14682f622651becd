/*
 * Measures text and draws it in the baked dialog font, and sets the colours and background mode a
 * device context uses for it. DrawTextW breaks the text into lines of known width, aligns them in
 * the caller's rectangle, then either reports their size or draws them one by one. A line is cut
 * to the clip rectangle, then to the DC's drawable parts, and its glyphs go pixel by pixel to the
 * DC's surface. Widths for wrapping, aligning and measuring are sums of the same glyph advances
 * the pen moves by, so they agree with what is drawn.
 */
#include <cwchar>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/device/gdi/clip.h"
#include "platform/device/gdi/font.h"
#include "platform/device/gdi/font_metrics.h"
#include "platform/device/gdi/objects.h"

using namespace device::gdi;

namespace {

// A stretch of the text by index, not a copy: it is valid only with the text it was split from.
// The width is in pixels.
struct Line {
    int start;
    int length;
    int width;
};

int lengthOf(LPCWSTR text, int count)
{
    // Null text counts as empty whatever the count; a negative count means the text ends at its
    // terminating zero.
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::wcslen(text)) : count;
}

int widthOf(LPCWSTR text, int length)
{
    int width = 0;
    for (int i = 0; i < length; ++i) width += glyphOf(static_cast<char32_t>(text[i])).advance;
    return width;
}

bool isBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// Where a line that starts at `start` ends so that it keeps within
// `wrapWidth`: at the last space that fits; a word wider than the whole
// line stands alone.
int wrapPoint(LPCWSTR text, int start, int end, int wrapWidth)
{
    int width = 0;
    int lastSpace = -1;
    for (int i = start; i < end; ++i) {
        if (text[i] == L' ') {
            // The width so far leaves out this space, so a space may hang over the edge. With
            // 6-pixel advances and a wrap width of 40, "abc def ghi" measures 18 at the first
            // space and 42 at the second, so the line ends at the first.
            if (width > wrapWidth) return lastSpace > start ? lastSpace : i;
            lastSpace = i;
        }
        width += glyphOf(static_cast<char32_t>(text[i])).advance;
    }
    if (width <= wrapWidth) return end;
    // The last word has no space after it and is tested here. A space at the very start is no
    // break point, as it would give an empty line.
    return lastSpace > start ? lastSpace : end;
}

void wrapParagraph(LPCWSTR text, int start, int end, int wrapWidth, std::vector<Line>& lines)
{
    int lineStart = start;
    // The body runs at least once, so an empty paragraph still yields a line and takes up height.
    do {
        const int lineEnd = wrapWidth > 0 ? wrapPoint(text, lineStart, end, wrapWidth) : end;
        lines.push_back(
            {lineStart, lineEnd - lineStart, widthOf(text + lineStart, lineEnd - lineStart)});
        // Spaces at a wrap belong to neither line; if only spaces remain, no further line is made.
        lineStart = lineEnd;
        while (lineStart < end && text[lineStart] == L' ') ++lineStart;
    } while (lineStart < end);
}

// Splits at line breaks ("\n", "\r\n", "\r"), and with `wrapWidth` > 0
// at spaces.
std::vector<Line> splitLines(LPCWSTR text, int length, int wrapWidth)
{
    std::vector<Line> lines;
    int start = 0;
    while (true) {
        int end = start;
        while (end < length && !isBreak(text[end])) ++end;
        wrapParagraph(text, start, end, wrapWidth, lines);
        // Tested after the paragraph is added, so text ending in a break gets a last empty line:
        // "a\n" makes two lines.
        if (end >= length) break;
        const bool crlf = text[end] == L'\r' && end + 1 < length && text[end + 1] == L'\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

// Sets only the inked pixels of the glyph that fall inside the part; the others keep what is
// beneath. Pen, baseline and part are all in surface coordinates.
void drawGlyph(const Surface& target, const RECT& part, const Glyph& glyph, int penX, int baseline,
               PixelValue ink)
{
    const int left = penX + glyph.left;
    const int top = baseline - glyph.top;
    const RECT box = {left, top, left + glyph.width, top + glyph.rows};
    RECT visible;
    if (!IntersectRect(&visible, &box, &part)) return;
    for (int y = visible.top; y < visible.bottom; ++y) {
        const std::uint8_t* row = glyph.ink + (y - top) * glyph.width;
        std::uint8_t* out = target.row(y);
        for (int x = visible.left; x < visible.right; ++x) {
            if (row[x - left]) writePixel(target.format, out, x, ink);
        }
    }
}

// Draws one line with its top-left corner at the logical point, within the
// logical clip rectangle.
void drawLine(const DeviceContext& dc, LPCWSTR text, int length, int width, POINT at,
              const RECT& clip)
{
    const device::FontMetrics& metrics = device::dialogFontMetrics();
    const Surface target = targetSurface(dc);
    RECT area = {at.x, at.y, at.x + width, at.y + metrics.height};
    // The area is also the limit for glyphs: ink reaching outside the line's width or height is
    // cut off.
    if (!IntersectRect(&area, &area, &clip)) return;
    const PixelValue ink = encode(target.format, rgbOf(dc.textColour));
    const PixelValue paper = encode(target.format, rgbOf(dc.backgroundColour));
    const int penStart = at.x + dc.origin.x;
    const int baseline = at.y + dc.origin.y + metrics.ascent;
    drawClipped(dc, area, [&](const RECT& part) {
        if (dc.backgroundMode == OPAQUE) {
            for (int y = part.top; y < part.bottom; ++y)
                fillRow(target, part.left, y, part.right - part.left, paper);
        }
        // Each drawable part gets the whole line again from its start, and drawGlyph keeps what
        // lies in that part.
        int pen = penStart;
        for (int i = 0; i < length; ++i) {
            const Glyph& glyph = glyphOf(static_cast<char32_t>(text[i]));
            drawGlyph(target, part, glyph, pen, baseline, ink);
            pen += glyph.advance;
        }
    });
}

LONG alignedX(const RECT& rect, int width, UINT format)
{
    // Centring wins over right alignment. A line wider than the rectangle sticks out on both
    // sides: width 120 in 0 to 100 starts at -10.
    if (format & DT_CENTER) return rect.left + (rect.right - rect.left - width) / 2;
    if (format & DT_RIGHT) return rect.right - width;
    return rect.left;
}

LONG alignedY(const RECT& rect, int height, UINT format)
{
    // Vertical alignment applies to single-line text only; other text starts at the top.
    if (!(format & DT_SINGLELINE)) return rect.top;
    if (format & DT_VCENTER) return rect.top + (rect.bottom - rect.top - height) / 2;
    if (format & DT_BOTTOM) return rect.bottom - height;
    return rect.top;
}

// Sets one of the DC's colours; returns the one before (0xFFFFFFFF, the
// invalid colour, for a bad DC).
COLORREF replaceColour(HDC dc, COLORREF DeviceContext::*field, COLORREF colour)
{
    DeviceContext* context = findDc(dc);
    if (!context) return CLR_NONE_TRANSPARENT;
    const COLORREF previous = context->*field;
    context->*field = colour;
    return previous;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    return replaceColour(dc, &DeviceContext::textColour, colour);
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return replaceColour(dc, &DeviceContext::backgroundColour, colour);
}

int SetBkMode(HDC dc, int mode)
{
    DeviceContext* context = findDc(dc);
    // 0 is neither of the two modes, so it marks failure; the mode is then left as it was.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

// Mnemonic prefixes are not interpreted: every character is drawn.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    const DeviceContext* context = findDc(dc);
    if (!context || !rect) return 0;
    const int length = lengthOf(text, count);
    const int lineHeight = device::dialogFontMetrics().height;
    const bool single = (format & DT_SINGLELINE) != 0;
    // 0 turns wrapping off, which also happens when the rectangle has no width.
    const int wrapWidth = !single && (format & DT_WORDBREAK) ? rect->right - rect->left : 0;
    std::vector<Line> lines = single ? std::vector<Line>{{0, length, widthOf(text, length)}}
                                     : splitLines(text, length, wrapWidth);
    const int height = lineHeight * static_cast<int>(lines.size());
    const LONG top = alignedY(*rect, height, format);
    // Only measures: left and top stay, right and bottom are moved to fit the text, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = line.width > widest ? line.width : widest;
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    // Without clipping the bounds are merely huge, yet far enough from the integer limits for the
    // DC's origin to be added. The DC's own clip still applies.
    const RECT clip =
        format & DT_NOCLIP ? RECT{-0x4000000, -0x4000000, 0x4000000, 0x4000000} : *rect;
    LONG y = top;
    for (const Line& line : lines) {
        drawLine(*context, text + line.start, line.length, line.width,
                 {alignedX(*rect, line.width, format), y}, clip);
        y += lineHeight;
    }
    // Counted from the rectangle's top, so it includes the alignment offset: a 16-pixel line
    // centred in a height of 40 starts at 12 and returns 28.
    return static_cast<int>(y - rect->top);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    // The DC is only checked for validity, as there is one font for all. Line breaks are not split
    // here: the text is measured as one line.
    if (!findDc(dc) || !size) return FALSE;
    const int length = lengthOf(text, count);
    size->cx = widthOf(text, length);
    size->cy = device::dialogFontMetrics().height;
    return TRUE;
}
