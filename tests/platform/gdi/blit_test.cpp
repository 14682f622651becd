// Block transfers, fills, transparent copies and rectangle helpers.
#include <gtest/gtest.h>

#include "platform/api/gdi.h"
#include "tests/platform/gdi/gdi_support.h"

using namespace gdi_test;

namespace {

TEST(BitBlt, FiveBitGreenMeetsSixBitGreenShiftedByOne)
{
    const Dib frame = makeDib(4, 1, FrameGreen);
    const Dib screen = makeDib(4, 1, Green565);
    // 0x0040 is green 1 in the frame format and green 2 in RGB565. White likewise arrives as
    // 0xFFDF and not as 0xFFFF.
    const std::uint16_t values[4] = {0x07C0, 0x0040, 0xFFDF, 0xCE5F};
    for (int x = 0; x < 4; ++x) frame.set(x, 0, values[x]);
    ASSERT_EQ(BitBlt(screen.dc, 0, 0, 4, 1, frame.dc, 0, 0, SRCCOPY), TRUE);
    // Green g becomes 2g: the raw values stay, bit 0 of the green clear.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.at(x, 0), values[x]);

    // Back again the lowest green bit is dropped.
    screen.set(0, 0, 0x07E0);
    // 0x0020 is green 1 of 63, which has no counterpart among 32 levels, so the pixel turns black.
    screen.set(1, 0, 0x0020);
    ASSERT_EQ(BitBlt(frame.dc, 0, 0, 2, 1, screen.dc, 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(frame.at(0, 0), 0x07C0);
    EXPECT_EQ(frame.at(1, 0), 0x0000);
}

TEST(BitBlt, KeepsToBothBitmaps)
{
    struct Case {
        int x, y, width, height, sourceX, sourceY;
    };
    // Each copy hangs over an edge of the destination or of the source.
    for (const Case c :
         {Case{-2, -2, 6, 6, 0, 0}, Case{2, 2, 10, 10, 0, 0}, Case{0, 0, 4, 4, -3, 1},
          Case{0, 0, 4, 4, 2, 2}, Case{1, 1, -3, 2, 0, 0}}) {
        const Dib source = makeDib(4, 4);
        const Dib target = makeDib(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) source.set(x, y, static_cast<std::uint16_t>(1 + 4 * y + x));
        target.fill(0xAAAA);
        // The last case has a negative width, for which the test expects success with nothing
        // copied.
        EXPECT_EQ(BitBlt(target.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX, c.sourceY,
                         SRCCOPY),
                  TRUE);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Maps a target pixel back to its source. For the copy at (-2, -2), target (0, 0)
                // reads source (2, 2), value 11, and from column 2 on the source column is 4 or
                // more, so the background stays.
                const int sx = x - c.x + c.sourceX;
                const int sy = y - c.y + c.sourceY;
                const bool copied = x >= c.x && x < c.x + c.width && y >= c.y &&
                                    y < c.y + c.height && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                const std::uint16_t expected =
                    copied ? static_cast<std::uint16_t>(1 + 4 * sy + sx) : 0xAAAA;
                EXPECT_EQ(target.at(x, y), expected)
                    << "case x " << c.x << " sx " << c.sourceX << " at " << x << "," << y;
            }
        }
    }
}

TEST(BitBlt, CopiesWithinOneBitmapAsIfThroughACopy)
{
    const Dib dib = makeDib(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) dib.set(x, y, static_cast<std::uint16_t>(10 * y + x));
    // The two areas overlap, so the order of copying matters: a plain top-down copy would first
    // write 0 over (1, 1) and then carry that 0 to (2, 2), where 11 is expected.
    ASSERT_EQ(BitBlt(dib.dc, 1, 1, 4, 4, dib.dc, 0, 0, SRCCOPY), TRUE);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(dib.at(x, y), 10 * (y - 1) + (x - 1)) << x << "," << y;
}

TEST(BitBlt, BlacknessAndWhitenessFillWithoutASource)
{
    const Dib frame = makeDib(240, 13);
    frame.fill(0x1234);
    ASSERT_EQ(PatBlt(frame.dc, 0, 0, 240, 13, BLACKNESS), TRUE);
    EXPECT_EQ(frame.at(0, 0), 0);
    EXPECT_EQ(frame.at(239, 12), 0);
    // WHITENESS reads no source, so a null DC is accepted. White is 0xFFDF because the frame
    // format leaves bit 5 unused. The checks that follow cover two opposite corners of the 3 by 3
    // square and pixels just outside it.
    ASSERT_EQ(BitBlt(frame.dc, 10, 2, 3, 3, nullptr, 0, 0, WHITENESS), TRUE);
    EXPECT_EQ(frame.at(10, 2), 0xFFDF);
    EXPECT_EQ(frame.at(12, 4), 0xFFDF);
    EXPECT_EQ(frame.at(13, 4), 0);
    EXPECT_EQ(frame.at(10, 5), 0);
    // SRCCOPY needs a source, which PatBlt cannot supply.
    EXPECT_EQ(PatBlt(frame.dc, 0, 0, 1, 1, SRCCOPY), FALSE);
}

TEST(FillRect, PaintsWithTheBrushColourAndHollowBrushesNot)
{
    const Dib dib = makeDib(4, 4, Green565);
    dib.fill(0x0001);
    // The right and bottom edges are exclusive: this paints columns and rows 1 and 2 and leaves
    // (3, 3) alone.
    RECT inner = {1, 1, 3, 3};
    EXPECT_EQ(FillRect(dib.dc, &inner, CreateSolidBrush(RGB(255, 0, 0))), 1);
    EXPECT_EQ(dib.at(1, 1), 0xF800);
    EXPECT_EQ(dib.at(2, 2), 0xF800);
    EXPECT_EQ(dib.at(3, 3), 0x0001);
    RECT all = {-5, -5, 10, 10};
    EXPECT_EQ(FillRect(dib.dc, &all, GetStockObject(NULL_BRUSH)), 1);
    EXPECT_EQ(dib.at(0, 0), 0x0001);
    EXPECT_EQ(FillRect(dib.dc, &all, GetStockObject(WHITE_BRUSH)), 1);
    EXPECT_EQ(dib.at(0, 0), 0xFFFF);
    EXPECT_EQ(dib.at(3, 3), 0xFFFF);
    // A brush selected into a DC serves PATCOPY.
    SelectObject(dib.dc, GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(PatBlt(dib.dc, 0, 0, 1, 1, PATCOPY), TRUE);
    // Light grey is 192 in every channel: 24 << 11 | 48 << 5 | 24 = 0xC618.
    EXPECT_EQ(dib.at(0, 0), 0xC618);
}

// GoogleTest builds a new fixture for each test, so each starts from the same four-pixel row with
// the key at columns 0 and 2, and from a target filled with a value that the source does not
// contain.
class Transparent : public ::testing::Test {
protected:
    static constexpr std::uint16_t Key = 0xCE5F;  // RGB(204, 204, 255) in the frame format
    void SetUp() override
    {
        const std::uint16_t row[4] = {Key, 0x1111, Key, 0xF800};
        for (int x = 0; x < 4; ++x) source.set(x, 0, row[x]);
        target.fill(0x0042);
    }
    Dib source = makeDib(4, 1);
    Dib target = makeDib(4, 1);
};

TEST_F(Transparent, SkipsTheKeyColour)
{
    ASSERT_EQ(
        TransparentImage(target.dc, 0, 0, 4, 1, source.bitmap, 0, 0, 4, 1, RGB(204, 204, 255)),
        TRUE);
    EXPECT_EQ(target.at(0, 0), 0x0042);
    EXPECT_EQ(target.at(1, 0), 0x1111);
    EXPECT_EQ(target.at(2, 0), 0x0042);
    EXPECT_EQ(target.at(3, 0), 0xF800);
}

TEST_F(Transparent, AllOnesKeyCopiesEverything)
{
    ASSERT_EQ(TransparentImage(target.dc, 0, 0, 4, 1, source.bitmap, 0, 0, 4, 1, 0xFFFFFFFF), TRUE);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.at(x, 0), source.at(x, 0));
}

TEST_F(Transparent, TakesADcAsSourceAndRefusesStretching)
{
    auto* sourceDc = reinterpret_cast<HGDIOBJ>(source.dc);
    // Source columns 1 and 2 go to the same target columns. The second holds the key, so column 2
    // keeps its background just like column 0, which lies outside the copy.
    ASSERT_EQ(TransparentImage(target.dc, 1, 0, 2, 1, sourceDc, 1, 0, 2, 1, RGB(204, 204, 255)),
              TRUE);
    EXPECT_EQ(target.at(0, 0), 0x0042);
    EXPECT_EQ(target.at(1, 0), 0x1111);
    EXPECT_EQ(target.at(2, 0), 0x0042);
    EXPECT_EQ(TransparentImage(target.dc, 0, 0, 4, 1, source.bitmap, 0, 0, 2, 1, 0xFFFFFFFF),
              FALSE);
    EXPECT_EQ(TransparentImage(target.dc, 0, 0, 4, 1, nullptr, 0, 0, 4, 1, 0xFFFFFFFF), FALSE);
}

// Rows longer than a block of pixels, starting off its alignment: every
// pixel, the last few included, is converted or skipped on its own.
TEST(TransparentImage, LongRowsConvertEveryPixelBetweenTheSixteenBitFormats)
{
    struct Case {
        DWORD sourceGreen;
        DWORD targetGreen;
        std::uint16_t key;  // RGB(204, 204, 255) in the source format
        COLORREF transparent;
    };
    constexpr int Width = 23;
    for (const Case c : {Case{FrameGreen, Green565, 0xCE5F, RGB(204, 204, 255)},
                         Case{Green565, FrameGreen, 0xCE7F, RGB(204, 204, 255)},
                         Case{FrameGreen, Green565, 0, CLR_NONE_TRANSPARENT}}) {
        const Dib source = makeDib(Width, 2, c.sourceGreen);
        const Dib target = makeDib(Width, 2, c.targetGreen);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < Width; ++x) {
                // Every fifth pixel gets the key, at columns 0, 5 and so on in the first row and
                // 2, 7 and so on in the second, so the skipped pixels fall at different places. A
                // key of 0 marks the case without transparency; the filler never takes the value
                // 0, so the comparison below then passes for every pixel.
                const bool keyed = c.key != 0 && (x * 7 + y) % 5 == 0;
                source.set(x, y, keyed ? c.key : static_cast<std::uint16_t>(0x1F3D * (x + 1) + y));
            }
        }
        target.fill(0x0042);
        ASSERT_EQ(TransparentImage(target.dc, 1, 0, Width - 3, 2, source.bitmap, 2, 0, Width - 3, 2,
                                   c.transparent),
                  TRUE);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < Width; ++x) {
                const int sx = x + 1;
                // Twenty pixels land in columns 1 to 20. The range is tested first because at x =
                // 22 sx is 23, past the end of the source row.
                const bool copied = x >= 1 && x < Width - 2 && source.at(sx, y) != c.key;
                // One mask serves both directions: bit 5 is unused in the frame format and is the
                // lowest green bit in RGB565, which is lost on the way to the frame format.
                const auto expected = copied ? static_cast<std::uint16_t>(source.at(sx, y) & 0xFFDF)
                                             : std::uint16_t{0x0042};
                EXPECT_EQ(target.at(x, y), expected)
                    << "green " << c.sourceGreen << " at " << x << "," << y;
            }
        }
    }
}

TEST(Rectangles, IntersectUnionAndPointTests)
{
    RECT a, b, out;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 20, 20);
    EXPECT_EQ(IntersectRect(&out, &a, &b), TRUE);
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.bottom, 10);
    SetRect(&b, 10, 0, 20, 10);  // touching edges share no pixel
    EXPECT_EQ(IntersectRect(&out, &a, &b), FALSE);
    // The OR is zero only if all four fields are, so a failed intersection must clear the output.
    EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);

    // Equal left and right edges make this rectangle empty despite its height of 5.
    RECT empty = {3, 3, 3, 8};
    EXPECT_EQ(IsRectEmpty(&empty), TRUE);
    EXPECT_EQ(UnionRect(&out, &a, &empty), TRUE);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(UnionRect(&out, &a, &b), TRUE);
    EXPECT_EQ(out.right, 20);
    EXPECT_EQ(UnionRect(&out, &empty, &empty), FALSE);

    EXPECT_EQ(PtInRect(&a, POINT{0, 0}), TRUE);
    EXPECT_EQ(PtInRect(&a, POINT{9, 9}), TRUE);
    EXPECT_EQ(PtInRect(&a, POINT{10, 5}), FALSE);
    // Both corners move, so the size stays 10 by 10.
    OffsetRect(&a, 3, -2);
    EXPECT_EQ(a.left, 3);
    EXPECT_EQ(a.top, -2);
    EXPECT_EQ(a.right, 13);
    EXPECT_EQ(a.bottom, 8);
}

}  // namespace
