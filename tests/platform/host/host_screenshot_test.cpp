// Screenshots: the screen written as PNG and read back with libpng.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/host/headless/screenshot.h"

namespace {

using device::ScreenHeight;
using device::ScreenWidth;

struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<std::uint8_t> rgb;
};

bool readPng(const std::string& path, Picture& picture)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

TEST(HostScreenshot, WidensEachChannelByRepeatingItsHighBits)
{
    struct Case {
        std::uint16_t pixel;
        std::uint8_t red, green, blue;
    };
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

        Picture picture;
        ASSERT_TRUE(readPng(path, picture));
        std::remove(path.c_str());
        const int width = ScreenWidth * scale;
        ASSERT_EQ(picture.width, static_cast<png_uint_32>(width));
        ASSERT_EQ(picture.height, static_cast<png_uint_32>(ScreenHeight * scale));
        int wrong = 0;
        for (int y = 0; y < ScreenHeight * scale; ++y) {
            for (int x = 0; x < width; ++x) {
                const device::Rgb expected =
                    device::expandRgb565(surface->pixels[y / scale][x / scale]);
                const std::uint8_t* got = &picture.rgb[static_cast<std::size_t>((y * width + x) * 3)];
                wrong +=
                    got[0] != expected.red || got[1] != expected.green || got[2] != expected.blue;
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

TEST(HostScreenshot, ReportsAFileThatCannotBeWritten)
{
    auto surface = std::make_unique<device::Screen>();
    const std::string path = ::testing::TempDir() + "no-such-folder/shot.png";
    std::string error;
    EXPECT_FALSE(device::writeScreenshot(path, *surface, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

}  // namespace
