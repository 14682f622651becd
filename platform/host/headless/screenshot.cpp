/*
 * Writes a screen as an RGB PNG file, enlarging it by repeating pixels, and gives the library's
 * message when writing fails.
 */
#include "platform/host/headless/screenshot.h"

#include <png.h>

#include <vector>

namespace device {

bool writeScreenshot(const std::string& path, const Screen& surface, std::string& error,
                     int scale)
{
    const auto width = static_cast<std::size_t>(ScreenWidth * scale);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(width * ScreenHeight * scale * 3);
    std::vector<std::uint8_t> widened;
    widened.reserve(width * 3);
    for (const auto& row : surface.pixels) {
        widened.clear();
        for (const std::uint16_t pixel : row) {
            const Rgb channels = expandRgb565(pixel);
            for (int copy = 0; copy < scale; ++copy) {
                widened.insert(widened.end(), {channels.red, channels.green, channels.blue});
            }
        }
        // The widened row is repeated too, so pixels stay square: at scale 2, a row A B becomes
        // two rows of A A B B.
        for (int copy = 0; copy < scale; ++copy) {
            rgb.insert(rgb.end(), widened.begin(), widened.end());
        }
    }
    // libpng's simplified interface wants the structure zeroed and its version set before use.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(ScreenHeight * scale);
    image.format = PNG_FORMAT_RGB;
    // The stride is width * 3, as the rows are packed without padding.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(),
                                static_cast<png_int_32>(width * 3), nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace device
