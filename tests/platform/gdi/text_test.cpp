// The dialog font and text drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/api/gdi.h"
#include "platform/device/gdi/font.h"
#include "platform/device/gdi/font_metrics.h"
#include "tests/platform/gdi/gdi_support.h"

using namespace gdi_test;

namespace {

// Red fills bits 11 to 15 and green bits 6 to 10: 0xF800 + 0x07C0. Bit 5 belongs to no channel and
// stays 0.
constexpr std::uint16_t Yellow = 0xFFC0;  // RGB(255, 255, 0) in the frame format

// A black frame with yellow text drawn as the status line draws it.
Dib drawn(int width, int height, LPCWSTR text, RECT rect, UINT format, int mode = TRANSPARENT)
{
    // The blue background shows only when `mode` is OPAQUE. `rect` is a copy, so DrawTextW may
    // change it without the caller noticing.
    Dib dib = makeDib(width, height);
    PatBlt(dib.dc, 0, 0, width, height, BLACKNESS);
    SetTextColor(dib.dc, RGB(255, 255, 0));
    SetBkColor(dib.dc, RGB(0, 0, 255));
    SetBkMode(dib.dc, mode);
    DrawTextW(dib.dc, text, -1, &rect, format);
    return dib;
}

// Walks the size of `a`, so `b` must be at least as large.
bool samePixels(const Dib& a, const Dib& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// Right and bottom edges are exclusive, and the area must lie inside the bitmap because at() is
// called for each of its pixels.
int countOf(const Dib& dib, std::uint16_t value, RECT area)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += dib.at(x, y) == value;
    return count;
}

// Measures with the font a new DC starts with. drawn() selects no other font either, so these
// widths hold for the text it draws.
int widthOf(LPCWSTR text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size{};
    EXPECT_EQ(GetTextExtentPoint32W(dc, text, -1, &size), TRUE);
    DeleteDC(dc);
    return size.cx;
}

TEST(DialogFont, BakedFaceGivesTheDialogUnits)
{
    const device::FontMetrics& metrics = device::dialogFontMetrics();
    // Dialog templates count in quarters of baseX and eighths of baseY, so a change here would
    // resize every dialog: 40 units across are 40 * 6 / 4 = 60 pixels.
    EXPECT_EQ(metrics.baseX, 6);
    EXPECT_EQ(metrics.baseY, 13);
    EXPECT_EQ(metrics.height, 13);
    EXPECT_EQ(metrics.ascent, 11);
}

TEST(DialogFont, ControlsAreEmptyAndCharactersBeyondLatinOneDrawTheDefaultGlyph)
{
    // Control characters take no room and leave no ink, so a stray one in a text does not shift
    // what follows.
    for (char32_t control : {U'\0', U'\t', U'\x1F', U'\x7F'}) {
        EXPECT_EQ(device::gdi::glyphOf(control).advance, 0) << static_cast<unsigned>(control);
        EXPECT_EQ(device::gdi::glyphOf(control).width, 0) << static_cast<unsigned>(control);
    }
    const device::gdi::Glyph& fallback = device::gdi::glyphOf(U'\u20AC');
    EXPECT_GT(fallback.advance, 0);
    // Comparing addresses shows that it is the very same glyph and not one that looks alike.
    // U+00FF is the last character with a glyph of its own, and even a value beyond Unicode gets
    // the default.
    EXPECT_EQ(&device::gdi::glyphOf(U'\U0001F600'), &fallback);
    EXPECT_EQ(&device::gdi::glyphOf(0xFFFFFFFF), &fallback);
    EXPECT_NE(&device::gdi::glyphOf(U'\u00FF'), &fallback);
}

TEST(DrawText, CentresASingleLineInItsRectangle)
{
    const wchar_t* text = L"1 attempt left to clear the board";
    const int width = widthOf(text);
    ASSERT_GT(width, 100);
    const Dib centred =
        drawn(240, 33, text, {0, 0, 240, 33}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // Centring by hand: the line is 13 rows high, so it starts at row (33 - 13) / 2 = 10, and half
    // of the spare width goes to the left. Drawing at that spot without the centring flags has to
    // give the same pixels.
    const int left = (240 - width) / 2;
    const Dib placed = drawn(240, 33, text, {left, 10, 240, 33}, DT_SINGLELINE | DT_LEFT);
    EXPECT_TRUE(samePixels(centred, placed));
    EXPECT_GT(countOf(centred, Yellow, {0, 10, 240, 23}), 100);
    // Only ink and the untouched black: no other colour, nothing outside the line.
    EXPECT_EQ(countOf(centred, Yellow, {0, 0, 240, 33}) + countOf(centred, 0, {0, 0, 240, 33}),
              240 * 33);
    // The ten rows above the line and the ten below it hold no ink.
    EXPECT_EQ(
        countOf(centred, Yellow, {0, 0, 240, 10}) + countOf(centred, Yellow, {0, 23, 240, 33}), 0);

    const Dib right = drawn(240, 13, text, {0, 0, 240, 13}, DT_SINGLELINE | DT_RIGHT);
    const Dib shifted = drawn(240, 13, text, {240 - width, 0, 240, 13}, DT_SINGLELINE);
    EXPECT_TRUE(samePixels(right, shifted));
}

TEST(DrawText, OpaqueModeFillsTheTextBoxWithTheBackground)
{
    const int width = widthOf(L"Top 10");
    const Dib dib = drawn(100, 20, L"Top 10", {0, 0, 100, 20}, DT_SINGLELINE, OPAQUE);
    // Every pixel of the text box is either ink or the blue background, 0x001F, so the two counts
    // add up to its full area.
    const int ink = countOf(dib, Yellow, {0, 0, width, 13});
    EXPECT_GT(ink, 0);
    EXPECT_EQ(ink + countOf(dib, 0x001F, {0, 0, width, 13}), width * 13);
    // What stays black is the strip right of the text over all 20 rows, and the 7 rows beneath it.
    EXPECT_EQ(countOf(dib, 0, {width, 0, 100, 20}) + countOf(dib, 0, {0, 13, width, 20}),
              (100 - width) * 20 + width * 7);
}

TEST(DrawText, ClipsToItsRectangleAndMeasuresWithCalcRect)
{
    // Sixteen letters are far wider than the 20 columns allowed, so ink would spill past column 30
    // without clipping.
    const Dib clipped = drawn(100, 13, L"WWWWWWWWWWWWWWWW", {10, 0, 30, 13}, DT_SINGLELINE);
    EXPECT_GT(countOf(clipped, Yellow, {10, 0, 30, 13}), 0);
    EXPECT_EQ(countOf(clipped, Yellow, {0, 0, 10, 13}) + countOf(clipped, Yellow, {30, 0, 100, 13}),
              0);

    HDC dc = CreateCompatibleDC(nullptr);
    // A one by one rectangle at (5, 7): DT_CALCRECT keeps the corner and moves the far edges, so
    // the bottom becomes 7 + 13 = 20. The return value is the height alone.
    RECT rect = {5, 7, 6, 8};
    EXPECT_EQ(DrawTextW(dc, L"Orbshift", -1, &rect, DT_SINGLELINE | DT_CALCRECT), 13);
    EXPECT_EQ(rect.right - rect.left, widthOf(L"Orbshift"));
    EXPECT_EQ(rect.bottom, 20);

    const int word = widthOf(L"alpha");
    // Wide enough for "alpha be" but not for "alpha beta", so the break has to go back to the
    // space. Each word ends up on its own line, 3 * 13 = 39 rows, and the width shrinks to the
    // widest word.
    RECT wrap = {0, 0, word + widthOf(L" be"), 0};
    EXPECT_EQ(DrawTextW(dc, L"alpha beta gamma", -1, &wrap, DT_WORDBREAK | DT_CALCRECT), 39);
    EXPECT_EQ(wrap.right, std::max({word, widthOf(L"beta"), widthOf(L"gamma")}));
    RECT lines = {0, 0, 200, 0};
    // A carriage return with its line feed is one break, not two, or there would be four lines and
    // 52 rows.
    EXPECT_EQ(DrawTextW(dc, L"one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 39);
    EXPECT_EQ(lines.right, widthOf(L"three"));
    DeleteDC(dc);
}

TEST(DrawText, CountsCharactersAndDrawsLatinOneAccents)
{
    // Widths simply add up, with no kerning between letters.
    EXPECT_EQ(widthOf(L"ab"), widthOf(L"a") + widthOf(L"b"));
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size{};
    // An explicit count stops after two characters, although the string goes on.
    EXPECT_EQ(GetTextExtentPoint32W(dc, L"abcdef", 2, &size), TRUE);
    EXPECT_EQ(size.cx, widthOf(L"ab"));
    EXPECT_EQ(size.cy, 13);
    DeleteDC(dc);

    const Dib plain = drawn(20, 13, L"e", {0, 0, 20, 13}, DT_SINGLELINE);
    const Dib acute = drawn(20, 13, L"\u00E9", {0, 0, 20, 13}, DT_SINGLELINE);
    const Dib umlaut = drawn(20, 13, L"\u00FC", {0, 0, 20, 13}, DT_SINGLELINE);
    // The accent adds ink to the letter. A character that fell back to the default glyph would not
    // be sure to do so.
    EXPECT_GT(countOf(acute, Yellow, {0, 0, 20, 13}), countOf(plain, Yellow, {0, 0, 20, 13}));
    EXPECT_GT(countOf(umlaut, Yellow, {0, 0, 20, 13}), 0);
    EXPECT_FALSE(samePixels(plain, acute));
}

TEST(DrawText, DrawsIntoEitherSixteenBitFormat)
{
    const Dib frame = drawn(40, 13, L"Score", {0, 0, 40, 13}, DT_SINGLELINE);
    // Set up by hand, since drawn() makes bitmaps in the frame format only.
    Dib screen = makeDib(40, 13, Green565);
    PatBlt(screen.dc, 0, 0, 40, 13, BLACKNESS);
    SetTextColor(screen.dc, RGB(255, 255, 0));
    SetBkMode(screen.dc, TRANSPARENT);
    RECT rect = {0, 0, 40, 13};
    DrawTextW(screen.dc, L"Score", -1, &rect, DT_SINGLELINE);
    // Yellow is 0xFFE0 with six green bits and 0xFFC0 with five. The ink must fall on the same
    // pixels in both formats.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(screen.at(x, y) == 0xFFE0, frame.at(x, y) == Yellow) << x << "," << y;
}

}  // namespace
