// DIB sections, memory DCs and bitmaps loaded from BMP resources.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/resources.h"
#include "platform/device/gdi/bitmap_resource.h"
#include "platform/device/start.h"
#include "tests/platform/gdi/gdi_support.h"

using namespace gdi_test;

namespace {

// GetObjectW returns the number of bytes written, so a dead handle fails the check here. The
// caller then gets a zeroed BITMAP, since EXPECT_EQ does not stop the test.
BITMAP describe(HGDIOBJ bitmap)
{
    BITMAP out{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof out, &out), static_cast<int>(sizeof out));
    return out;
}

TEST(DibSection, RowsArePaddedToFourBytes)
{
    struct Case {
        int width;
        LONG stride;
    };
    // A pixel takes two bytes and a row is rounded up to a multiple of four: 3 pixels need 6 bytes
    // and get 8, 15 need 30 and get 32, while 240 need 480 and get no padding.
    for (const Case c : {Case{3, 8}, Case{5, 12}, Case{15, 32}, Case{240, 480}}) {
        const Dib dib = makeDib(c.width, 13);
        const BITMAP info = describe(dib.bitmap);
        EXPECT_EQ(info.bmWidthBytes, c.stride) << "width " << c.width;
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, 13);
        EXPECT_EQ(info.bmBitsPixel, 16);
        // Direct pixel access and GDI have to work on the same memory.
        EXPECT_EQ(info.bmBits, dib.bits);
        // The last pixel of the last row lies inside the section.
        dib.set(c.width - 1, 12, 0x1234);
        EXPECT_EQ(dib.at(c.width - 1, 12), 0x1234);
    }
}

TEST(DibSection, RefusesWhatItCannotDraw)
{
    // BITMAPINFO has room for one colour entry only, while BI_BITFIELDS needs three masks right
    // behind the header. This struct lays them out that way and is then read as a BITMAPINFO. The
    // negative height asks for top-down rows.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {{40, 4, -4, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07C0, 0x001F}};
    const auto* asInfo = reinterpret_cast<const BITMAPINFO*>(&info);
    // Starts as something other than null, so that the null found after the failed call must have
    // been written by it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, asInfo, 1, &bits, nullptr, 0), nullptr);
    // From here on one field at a time is made wrong and then put back, so each refusal has a
    // single cause.
    info.header.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, asInfo, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.header.biWidth = 100000;
    EXPECT_EQ(CreateDIBSection(nullptr, asInfo, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.header.biWidth = 4;
    // The lowest LONG has no positive counterpart, so negating it to get the row count would
    // overflow.
    info.header.biHeight = std::numeric_limits<LONG>::min();  // no height to turn top-down
    EXPECT_EQ(CreateDIBSection(nullptr, asInfo, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.header.biHeight = -4;
    info.header.biBitCount = 4;
    EXPECT_EQ(CreateDIBSection(nullptr, asInfo, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.header.biBitCount = 16;
    // The same header passes once every field is restored, which shows that the refusals came from
    // the changed fields.
    EXPECT_NE(CreateDIBSection(nullptr, asInfo, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_NE(bits, nullptr);
}

TEST(MemoryDc, StartsWithAOneByOneBitmapAndSwapsSelections)
{
    const Dib dib = makeDib(8, 8);
    HDC dc = CreateCompatibleDC(nullptr);
    // SelectObject returns the object it replaces. For a new DC that is its default bitmap, one
    // pixel of one bit, checked below.
    HGDIOBJ original = SelectObject(dc, dib.bitmap);
    ASSERT_NE(original, nullptr);
    const BITMAP first = describe(original);
    EXPECT_EQ(first.bmWidth, 1);
    EXPECT_EQ(first.bmHeight, 1);
    EXPECT_EQ(first.bmBitsPixel, 1);
    // The section is also still selected in its own DC from makeDib, and a second DC takes it and
    // gives it back all the same.
    EXPECT_EQ(SelectObject(dc, original), dib.bitmap);

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // Each kind of object has its own place in the DC, so selecting a brush returns the former
    // brush and not a bitmap.
    HGDIOBJ defaultBrush = SelectObject(dc, brush);
    EXPECT_NE(defaultBrush, nullptr);
    EXPECT_EQ(SelectObject(dc, defaultBrush), brush);
    EXPECT_EQ(DeleteDC(dc), TRUE);
}

TEST(MemoryDc, SelectedBitmapsAreNotDeletedAndStaleHandlesAreRefused)
{
    const Dib dib = makeDib(4, 4);
    // makeDib left the bitmap selected in dib.dc, and a selected bitmap cannot be deleted. Once
    // that DC is gone the same call succeeds.
    EXPECT_EQ(DeleteObject(dib.bitmap), FALSE);
    EXPECT_EQ(DeleteDC(dib.dc), TRUE);
    // A handle works for one deletion only.
    EXPECT_EQ(DeleteDC(dib.dc), FALSE);
    EXPECT_EQ(DeleteObject(dib.bitmap), TRUE);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(dib.bitmap, sizeof info, &info), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // Deleted handles are refused wherever they turn up: GetObjectW gives 0, SelectObject null,
    // and BitBlt with a deleted source DC gives FALSE.
    EXPECT_EQ(SelectObject(dc, dib.bitmap), nullptr);
    EXPECT_EQ(BitBlt(dc, 0, 0, 1, 1, dib.dc, 0, 0, SRCCOPY), FALSE);
    // Stock objects survive deletion.
    EXPECT_EQ(DeleteObject(GetStockObject(BLACK_BRUSH)), TRUE);
    EXPECT_NE(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
}

// Copies a loaded bitmap into a fresh frame, as the image bank does.
Dib frameOf(HBITMAP loaded, DWORD greenMask = FrameGreen)
{
    // The frame takes its size from the loaded bitmap, and the copy converts from the bitmap's own
    // depth to 16 bits with the given green mask.
    const BITMAP info = describe(loaded);
    Dib frame = makeDib(info.bmWidth, info.bmHeight, greenMask);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ kept = SelectObject(source, loaded);
    EXPECT_EQ(BitBlt(frame.dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY), TRUE);
    // Puts the DC's own bitmap back, so that the loaded one is no longer selected anywhere and the
    // caller can delete it.
    SelectObject(source, kept);
    DeleteDC(source);
    return frame;
}

class BitmapResources : public ::testing::Test {
protected:
    // Adds one image and installs the whole table again. May be called several times in a test, as
    // earlier images stay in it.
    void install(std::uint16_t id, const std::vector<std::uint8_t>& image)
    {
        images.push_back(image);
        entries.push_back({2, nullptr, id, nullptr, image.size()});
        // Growing either vector can move its elements, so all data pointers are set afresh after
        // the push and before the table is handed over.
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i].data = images[i].data();
        device::installResources({entries.data(), entries.size()});
    }

    // Entry i describes image i. Both vectors belong to the fixture, so the pointers in the table
    // outlive the call to install.
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<device::ResourceEntry> entries;
};

TEST_F(BitmapResources, TwentyFourBitImagesKeepFiveHighBitsOfEachChannel)
{
    // Row 0 is stored last in the file: reading it first shows the order.
    const std::vector<Colour> colours = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255},
                                         {204, 204, 255}, {0, 255, 0}, {0, 0, 0},
                                         {8, 4, 8},       {7, 7, 7},   {128, 64, 32}};
    install(1000, bmp24(3, 3, [&](int x, int y) {
                return colours.at(static_cast<std::size_t>(3 * y) + static_cast<std::size_t>(x));
            }));
    HBITMAP loaded = LoadBitmapW(device::programInstance(), MAKEINTRESOURCEW(1000));
    ASSERT_NE(loaded, nullptr);
    const BITMAP info = describe(loaded);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 3);
    // Loading keeps the file's depth. The conversion happens only in the BitBlt of frameOf.
    EXPECT_EQ(info.bmBitsPixel, 24);

    const Dib frame = frameOf(loaded);
    // Each channel loses its low three bits and the red, green and blue values go to bits 11, 6
    // and 0. For {204, 204, 255} that is 25, 25 and 31: 0xC800 + 0x0640 + 0x001F = 0xCE5F. {7, 7,
    // 7} drops to black.
    const std::vector<std::uint16_t> expected = {0xFFDF, 0xF800, 0x001F, 0xCE5F, 0x07C0,
                                                 0x0000, 0x0801, 0x0000, 0x8204};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(frame.at(i % 3, i / 3), expected[static_cast<std::size_t>(i)]) << "pixel " << i;

    // With the RGB565 mask green keeps six bits, so 255 becomes 63 and fills 0x07E0, and white
    // becomes 0xFFFF instead of 0xFFDF.
    const Dib screenLike = frameOf(loaded, Green565);
    EXPECT_EQ(screenLike.at(0, 0), 0xFFFF);
    EXPECT_EQ(screenLike.at(1, 1), 0x07E0);
    EXPECT_EQ(DeleteObject(loaded), TRUE);
}

TEST_F(BitmapResources, PaletteImagesConvertThroughTheirPalette)
{
    const std::vector<Colour> palette = {{0, 0, 0}, {255, 255, 255}, {204, 204, 255}, {255, 0, 0}};
    // Five one-byte pixels a row are padded to eight in the file, so a reader that ignored the
    // padding would get the second row wrong. The indices run 0, 1, 2, 3, 0 and then 1, 2, 3, 0,
    // 1.
    install(1066, bmp8(5, 2, palette,
                       [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 4); }));
    HBITMAP loaded = LoadBitmapW(device::programInstance(), MAKEINTRESOURCEW(1066));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(describe(loaded).bmBitsPixel, 8);
    const Dib frame = frameOf(loaded);
    // The palette above after the same five-bit conversion, in index order.
    const std::uint16_t byIndex[4] = {0x0000, 0xFFDF, 0xCE5F, 0xF800};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(frame.at(x, y), byIndex[(x + y) % 4]) << x << "," << y;
}

TEST_F(BitmapResources, UnknownIdsAndDamagedImagesGiveNoBitmap)
{
    std::vector<std::uint8_t> good = bmp24(4, 4, [](int, int) { return Colour{1, 2, 3}; });
    install(1000, good);
    EXPECT_EQ(LoadBitmapW(device::programInstance(), MAKEINTRESOURCEW(1001)), nullptr);

    // Changes one byte in a copy of the good file. Offsets count from the start of the file, whose
    // first 14 bytes are the file header.
    auto damaged = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Numbers are stored low byte first, so offset 21 is the top byte of the width at 18: 0x7F
    // there makes it 0x7F000004. A row here is 12 bytes with no padding, so even one missing byte
    // is a lost pixel value.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {good.begin(), good.begin() + 20},  // cut inside the header
        {good.begin(), good.end() - 1},     // the last row cut short
        damaged(18, 0),                     // width 0
        damaged(21, 0x7F),                  // an enormous width
        damaged(28, 4),                     // 4 bits a pixel
        damaged(30, 1),                     // run-length compressed
        damaged(14, 12),                    // an older, smaller header
        damaged(10, 0xF0),                  // rows beyond the end
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(device::gdi::bitmapFromBmp(cases[i].data(), cases[i].size()), nullptr)
            << "case " << i;
    // The unchanged bytes load, so it was the damage that was refused.
    EXPECT_NE(device::gdi::bitmapFromBmp(good.data(), good.size()), nullptr);
    // A packed DIB (no file header) is read too.
    EXPECT_NE(device::gdi::bitmapFromBmp(good.data() + 14, good.size() - 14), nullptr);
}

}  // namespace
