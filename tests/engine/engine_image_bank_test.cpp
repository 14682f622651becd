/*
 * Checks that bitmap resources become 16-bit top-down frames with padded rows, and that blank
 * frames can be added after them. The fixture builds small 24-bit BMP files in memory, installs
 * them as the program's resources and loads a bank from them, so each expected size and pixel
 * follows from colours chosen here. The last test loads the game's own resources instead and holds
 * them to the frame layout that the engine fixture's helpers describe.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/image_bank.h"
#include "platform/device/start.h"
#include "resources/resource_table.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

struct Rgb {
    BYTE r;
    BYTE g;
    BYTE b;
};

// Low byte first: 54 in 4 bytes becomes 54, 0, 0, 0.
void putLittleEndian(std::vector<BYTE>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// A 24-bit BMP file image, rows bottom-up; `pixel(x, y)` counts from the top.
template <typename PixelAt>
std::vector<BYTE> bitmapFile(int width, int height, PixelAt pixel)
{
    // File rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and fill 12, 5 pixels
    // take 15 and fill 16.
    const int rowBytes = (3 * width + 3) & ~3;
    const auto imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<BYTE> file{'B', 'M'};
    // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header, so the 3
    // x 3 file has 54 + 36 = 90 bytes.
    putLittleEndian(file, 54 + imageBytes, 4);
    putLittleEndian(file, 0, 4);
    putLittleEndian(file, 54, 4);
    putLittleEndian(file, 40, 4);
    putLittleEndian(file, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(file, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(file, 1, 2);
    putLittleEndian(file, 24, 2);
    putLittleEndian(file, 0, 4);
    putLittleEndian(file, imageBytes, 4);
    putLittleEndian(file, 2835, 4);
    putLittleEndian(file, 2835, 4);
    putLittleEndian(file, 0, 4);
    putLittleEndian(file, 0, 4);
    // The positive height written above means that the bottom row comes first, so y runs downwards
    // to 0. A loader that forgot to flip the rows would fail the pixel tests.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb colour = pixel(x, y);
            file.push_back(colour.b);
            file.push_back(colour.g);
            file.push_back(colour.r);
        }
        file.resize(file.size() + static_cast<std::size_t>(rowBytes - 3 * width), 0);
    }
    return file;
}

constexpr WORD FirstId = 1000;

class ImageBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device::setHost(&host);
        // 1000: 3 x 3 white, red, blue, the glyph key, black; 1001: 15 x 15; 1002: 5 x 2.
        const Rgb colours[] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255},
                               {204, 204, 255}, {0, 0, 0},   {8, 8, 8},
                               {7, 3, 255},     {0, 255, 0}, {1, 2, 3}};
        files[0] = bitmapFile(3, 3, [&](int x, int y) { return colours[3 * y + x]; });
        files[1] = bitmapFile(15, 15, [](int x, int y) {
            return Rgb{static_cast<BYTE>(16 * x), static_cast<BYTE>(16 * y), 0};
        });
        files[2] = bitmapFile(5, 2, [](int x, int y) {
            return Rgb{0, 0, static_cast<BYTE>(x + 8 * y)};
        });
        // The entries hold raw pointers into the files, so all files are built first and must not
        // be resized or reassigned while the resources are in use.
        for (std::size_t i = 0; i < files.size(); ++i) {
            entries[i] = {2, nullptr, static_cast<std::uint16_t>(FirstId + i), files[i].data(),
                          files[i].size()};
        }
        device::installResources({entries.data(), entries.size()});
        // Three frames are loaded into room for four; BlankFrameTakesTheNextIndex needs the spare
        // place.
        loadImageBank(&bank, 4, FirstId, 3, device::programInstance());
    }
    void TearDown() override { releaseImageBank(&bank); }

    device::HeadlessHost host;
    std::array<std::vector<BYTE>, 3> files;
    std::array<device::ResourceEntry, 3> entries{};
    ImageBank bank{};
};

TEST_F(ImageBankTest, FramesHaveTheResourcesSizesAndPaddedRows)
{
    struct Case {
        WORD frame;
        LONG width;
        LONG height;
        DWORD stride;
    };
    // A row takes 2 bytes a pixel, rounded up to a multiple of 4: 3 pixels give 6 and then 8, 15
    // give 30 and then 32, 5 give 10 and then 12.
    const Case cases[] = {{0, 3, 3, 8}, {1, 15, 15, 32}, {2, 5, 2, 12}};
    // Asserted rather than expected, because the loop below indexes the frames.
    ASSERT_EQ(bank.count, 3);
    EXPECT_EQ(bank.capacity, 4);
    for (const Case& c : cases) {
        const ImageFrame& frame = bank.frames[c.frame];
        EXPECT_EQ(frameWidth(frame), c.width);
        EXPECT_EQ(frameHeight(frame), c.height);
        EXPECT_EQ(frame.stride, c.stride);
        const BITMAPINFOHEADER& header = frame.info->header;
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biHeight, -c.height) << "rows top-down";
        EXPECT_EQ(header.biBitCount, 16);
        EXPECT_EQ(header.biCompression, BI_BITFIELDS);
        EXPECT_EQ(header.biSizeImage, c.stride * static_cast<DWORD>(c.height));
        EXPECT_EQ(header.biXPelsPerMeter, 2816);
        // Green keeps five bits, 6 to 10, and bit 5 belongs to no channel. That is why white is
        // 0xFFDF and not 0xFFFF in the pixel test.
        EXPECT_EQ(frame.info->masks[1], 0x07C0u);
        EXPECT_NE(frame.bitmap, nullptr);
    }
    EXPECT_EQ(bank.frames[0].info->header.biSizeImage, 24u);
    EXPECT_EQ(bank.frames[1].info->header.biSizeImage, 480u);
}

TEST_F(ImageBankTest, PixelsKeepTheFiveHighBitsOfEachChannel)
{
    const ImageFrame& frame = bank.frames[0];
    // Each channel loses its low three bits, then red moves up by 11 and green by 6. For 204, 204,
    // 255 that is 25, 25, 31, or 0xC800 + 0x0640 + 0x001F = 0xCE5F. Channels below 8 vanish, so 7,
    // 3, 255 equals pure blue and 1, 2, 3 is black.
    const WORD expected[] = {0xFFDF, 0xF800, 0x001F, 0xCE5F, 0x0000,
                             0x0841, 0x001F, 0x07C0, 0x0000};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(framePixel(frame, i % 3, i / 3), expected[i]) << "pixel " << i;
    }
    // Red grows with x and green with y, so these two corners would show swapped axes or channels:
    // 16 * 14 = 224 gives 28 in the one channel and 0 in the other.
    EXPECT_EQ(framePixel(bank.frames[1], 14, 0), static_cast<WORD>((224 >> 3) << 11));
    EXPECT_EQ(framePixel(bank.frames[1], 0, 14), static_cast<WORD>((224 >> 3) << 6));
    // The blue value is 4 + 8 * 1 = 12, which gives 1; the same column in row 0 holds 4 and would
    // give 0.
    EXPECT_EQ(framePixel(bank.frames[2], 4, 1), static_cast<WORD>(12 >> 3));
}

TEST_F(ImageBankTest, BlankFrameTakesTheNextIndex)
{
    // This fills the bank to its capacity of 4.
    EXPECT_EQ(appendBlankFrame(&bank, 240, 13), 3);
    EXPECT_EQ(bank.count, 4);
    const ImageFrame& line = bank.frames[3];
    EXPECT_EQ(line.stride, 480u);
    EXPECT_EQ(line.info->header.biSizeImage, 6240u);
    EXPECT_EQ(frameHeight(line), 13);
    ASSERT_NE(line.pixels, nullptr);
    // The index is 240 * 12 + 239 = 3119, the last of the 6240 / 2 = 3120 words.
    line.pixels[line.stride / 2 * 12 + 239] = 0x1234;  // the last pixel is writable
}

TEST(GameImageBankTest, TheGamesBitmapsHaveTheSizesTheCatalogueExpects)
{
    device::HeadlessHost host;
    device::setHost(&host);
    device::installResources(programResources());
    ImageBank game{};
    // The bank has one place more than the 66 bitmaps loaded, so the blank status frame gets index
    // 66, the fixture's StatusFrame.
    loadImageBank(&game, 67, 1000, 66, device::programInstance());
    ASSERT_EQ(appendBlankFrame(&game, 240, 13), 66);

    // Six colours of seven steps take frames 0 to 41, growing from 3 to 15 pixels a side; the
    // glyphs follow from 42 to 65.
    for (int colour = 0; colour < 6; ++colour) {
        for (int step = 0; step < 7; ++step) {
            const ImageFrame& gem = game.frames[gemFrame(colour, step)];
            EXPECT_EQ(frameWidth(gem), gemSize(step)) << colour << ", " << step;
            EXPECT_EQ(frameHeight(gem), gemSize(step));
        }
    }
    for (WORD glyph = 42; glyph < 66; ++glyph) {
        EXPECT_EQ(frameWidth(game.frames[glyph]), 8) << glyph;
        EXPECT_EQ(frameHeight(game.frames[glyph]), 8) << glyph;
        // The top left pixel must be the exact 16-bit key, as a slightly different colour in the
        // bitmap would no longer match it.
        EXPECT_EQ(framePixel(game.frames[glyph], 0, 0), GlyphKey) << glyph;
    }
    EXPECT_EQ(game.count, 67);
    releaseImageBank(&game);
}

}  // namespace
}  // namespace enginetest
