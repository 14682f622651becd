// Screenshots: the screen written as PNG and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/host/headless/screenshot.h"
#include "tests/support/png_picture.h"

namespace {

using device::ScreenHeight;
using device::ScreenWidth;

TEST(HostScreenshot, WidensEachChannelByRepeatingItsHighBits)
{
    struct Case {
        std::uint16_t pixel;
        std::uint8_t red, green, blue;
    };
    // A 5-bit channel v widens to (v << 3) | (v >> 2) and the 6-bit green to (v << 2) | (v >> 4),
    // so 0 stays 0 and a full channel reaches 255. 0x8410 holds 16, 32 and 16: red is 128 + 4 =
    // 132, green 128 + 2 = 130, blue 132.
    const Case cases[] = {
        {0x0000, 0, 0, 0},   {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0}, {0x07E0, 0, 255, 0},
        {0x001F, 0, 0, 255}, {0x8410, 132, 130, 132}, {0x0841, 8, 8, 8},   {0x0020, 0, 4, 0},
    };
    for (const Case& c : cases) {
        const device::Rgb rgb = device::expandRgb565(c.pixel);
        EXPECT_EQ(rgb.red, c.red) << std::hex << c.pixel;
        EXPECT_EQ(rgb.green, c.green) << std::hex << c.pixel;
        EXPECT_EQ(rgb.blue, c.blue) << std::hex << c.pixel;
    }
}

TEST(HostScreenshot, WritesEveryPixelInPlace)
{
    auto surface = std::make_unique<device::Screen>();
    for (int y = 0; y < ScreenHeight; ++y) {
        // The sum passes 65535 as early as row 1 and the cast keeps it modulo 65536: at x 239, y 1
        // it is 65247 + 4099 = 69346, stored as 3810.
        for (int x = 0; x < ScreenWidth; ++x) {
            // Distinct in every row and column, so a transposed or shifted
            // image cannot match.
            surface->pixels[y][x] = static_cast<std::uint16_t>(x * 273 + y * 4099);
        }
    }
    // At 1, and enlarged: each screen pixel a square of scale x scale.
    for (const int scale : {1, 3}) {
        const std::string path = ::testing::TempDir() + "host_screenshot_test.png";
        std::string error;
        ASSERT_TRUE(device::writeScreenshot(path, *surface, error, scale)) << error;

        device::RgbPicture picture;
        ASSERT_TRUE(device::readPng(path, picture));
        // Removed before the checks, so that a failed EXPECT leaves no file behind and the round
        // at scale 3 cannot read the picture of scale 1.
        std::remove(path.c_str());
        EXPECT_EQ(picture.width, ScreenWidth * scale);
        EXPECT_EQ(picture.height, ScreenHeight * scale);
        EXPECT_EQ(device::pixelsDifferingFrom(picture, *surface, scale), 0) << "scale " << scale;
    }
}

TEST(HostScreenshot, ReportsAFileThatCannotBeWritten)
{
    auto surface = std::make_unique<device::Screen>();
    const std::string path = ::testing::TempDir() + "no-such-folder/shot.png";
    std::string error;
    EXPECT_FALSE(device::writeScreenshot(path, *surface, error));
    EXPECT_FALSE(error.empty());
    // The parent folder is missing, so the refusal must leave no file at the path either.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

}  // namespace
