/*
 * Turns an in-memory picture into an 8-bit PNG, enlarging it as the rows are produced rather than
 * building a larger picture first. One row buffer is filled and handed to libpng for each output
 * row. The file handle outlives the libpng structures and closes itself on return, including after
 * an error.
 */
#include "tools/art/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool writePng(const Image& image, const std::string& path, int zoom, PngChannels channels)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        std::fprintf(stderr, "orbshift_art: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The first pass gets 0 here. A libpng error in a later call jumps back with a nonzero value,
    // which lands in this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "orbshift_art: cannot write %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    const bool alpha = channels == PngChannels::Rgba;
    const std::size_t bytesPerPixel = alpha ? 4 : 3;
    const auto width = static_cast<png_uint_32>(image.width * zoom);
    const auto height = static_cast<png_uint_32>(image.height * zoom);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t{width} * bytesPerPixel);
    for (png_uint_32 y = 0; y < height; ++y) {
        for (png_uint_32 x = 0; x < width; ++x) {
            // Integer division repeats source pixels: at zoom 3, x = 0, 1, 2 read column 0 and x =
            // 3 reads column 1.
            const Colour& pixel = image.at(static_cast<int>(x) / zoom, static_cast<int>(y) / zoom);
            png_byte* out = &row[std::size_t{x} * bytesPerPixel];
            out[0] = toByte(pixel.r);
            out[1] = toByte(pixel.g);
            out[2] = toByte(pixel.b);
            // Without alpha the pixels are 3 bytes apart, so out[3] would be the next pixel's red,
            // or past the end of the row.
            if (alpha) {
                out[3] = toByte(pixel.a);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
