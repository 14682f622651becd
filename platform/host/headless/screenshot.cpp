/*
 * Expands the screen's RGB565 pixels row by row into packed 24-bit RGB and hands the whole buffer
 * to libpng's simplified write call.
 */
#include "platform/host/headless/screenshot.h"

#include <png.h>

#include <vector>

namespace device {

bool writeScreenshot(const std::string& path, const Screen& surface, std::string& error)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(sizeof surface.pixels / sizeof surface.pixels[0][0] * 3);
    for (const auto& row : surface.pixels) {
        for (const std::uint16_t pixel : row) {
            const Rgb channels = expandRgb565(pixel);
            rgb.insert(rgb.end(), {channels.red, channels.green, channels.blue});
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = ScreenWidth;
    image.height = ScreenHeight;
    image.format = PNG_FORMAT_RGB;
    // The stride of ScreenWidth * 3 matches rows stored without padding; the 0 before the buffer
    // asks for no conversion, as the samples are bytes already.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), ScreenWidth * 3, nullptr) ==
        0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace device
