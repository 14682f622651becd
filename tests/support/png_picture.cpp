/*
 * Reads a PNG through libpng's simplified interface into packed RGB rows, and counts its pixels
 * that differ from a screen enlarged by a whole factor.
 */
#include "tests/support/png_picture.h"

#include <png.h>

namespace device {

bool readPng(const std::string& path, RgbPicture& picture)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Set before the size is computed and the read finished: PNG_IMAGE_SIZE depends on it, and
    // libpng converts the file's pixels to it.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 packs the rows without padding, as the indexing by y * width + x needs.
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

int pixelsDifferingFrom(const RgbPicture& picture, const Screen& surface, int scale)
{
    if (picture.width != ScreenWidth * scale || picture.height != ScreenHeight * scale) {
        return picture.width * picture.height;
    }
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // At scale 2, picture columns 6 and 7 both compare with screen column 3.
            const Rgb expected = expandRgb565(surface.pixels[y / scale][x / scale]);
            const std::uint8_t* got =
                &picture.rgb[static_cast<std::size_t>(y * picture.width + x) * 3];
            differing +=
                got[0] != expected.red || got[1] != expected.green || got[2] != expected.blue;
        }
    }
    return differing;
}

}  // namespace device
