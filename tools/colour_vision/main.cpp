// Shows a picture as people with each kind of dichromacy see it:
//     orbshift_colour_vision_view PICTURE.png OUTPUT_FOLDER [--zoom N]
// writes normal.png, protanopia.png, deuteranopia.png and tritanopia.png,
// each pixel enlarged to N x N (default 2).
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/colour_vision/colour_vision.h"

namespace {

// Output size grows with the square of the zoom: at 8, each source pixel becomes 64.
constexpr int MaxZoom = 8;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgb;  // rows top-down, three bytes a pixel
};

// Whatever layout the PNG has, libpng converts it to packed 8-bit RGB. On false the picture may
// already have been resized, so its contents must not be used.
bool readPicture(const std::string& path, Picture& picture)
{
    png_image image{};
    // libpng's simplified interface requires a zeroed structure with its version set before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // The size depends on the format, so that is set first. With no background given, libpng
    // composes transparent pixels onto this buffer, whose zeroed bytes make them black.
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool writePicture(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, matching the buffer's layout.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

// `picture` enlarged `zoom` times, each pixel through `see`.
template <typename Seeing>
Picture enlarged(const Picture& picture, int zoom, Seeing see)
{
    Picture out{picture.width * zoom, picture.height * zoom, {}};
    // Widened before multiplying, so that large pictures do not overflow int.
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const png_byte* in =
                &picture.rgb[(static_cast<std::size_t>(y / zoom) * picture.width + x / zoom) * 3];
            // `see` takes and must return channels in 0..1, since the result is scaled straight
            // back to a byte. It runs again for each enlarged copy of a pixel.
            const colour_vision::Rgb seen = see({in[0] / 255.0, in[1] / 255.0, in[2] / 255.0});
            png_byte* pixel = &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3];
            for (const auto& [index, channel] : {std::pair{0, seen.r}, {1, seen.g}, {2, seen.b}}) {
                // Rounds rather than truncates, so an unchanged channel returns to its original
                // byte.
                pixel[index] = static_cast<png_byte>(std::lround(channel * 255));
            }
        }
    }
    return out;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: orbshift_colour_vision_view PICTURE.png OUTPUT_FOLDER [--zoom N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[3] is read only when it exists.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--zoom")) {
        return usage();
    }
    // atoi yields 0 for text that does not start with a number, which the range check then turns
    // away.
    const int zoom = argc == 5 ? std::atoi(argv[4]) : 2;
    if (zoom < 1 || zoom > MaxZoom) {
        return usage();
    }
    Picture picture;
    if (!readPicture(argv[1], picture)) {
        std::fprintf(stderr, "orbshift_colour_vision_view: cannot read %s as a PNG\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    std::error_code error;
    // An existing folder is no error. A failure here does not throw; it shows up when the pictures
    // cannot be written.
    std::filesystem::create_directories(folder, error);
    bool written =
        writePicture(folder + "/normal.png",
                     enlarged(picture, zoom, [](const colour_vision::Rgb& c) { return c; }));
    for (const colour_vision::Deficiency deficiency : colour_vision::Deficiencies) {
        const Picture seen = enlarged(picture, zoom, [deficiency](const colour_vision::Rgb& c) {
            return colour_vision::simulate(deficiency, c);
        });
        // The write stands left of &&, so the remaining pictures are still attempted after one
        // fails.
        written =
            writePicture(folder + "/" + colour_vision::name(deficiency) + ".png", seen) && written;
    }
    if (!written) {
        std::fprintf(stderr, "orbshift_colour_vision_view: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
