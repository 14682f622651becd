/*
 * Encodes an image as an 8-bit PNG in memory through libpng, then puts the finished bytes on disk
 * as a separate step. During encoding libpng hands its output piece by piece to appendToBytes,
 * which grows the vector that encodePng returns. writePng chains encodePng to writeFile and passes
 * on its result. writeFile itself knows nothing of PNG and takes any bytes.
 */
#include "tools/art/png.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the address of encodePng's local vector, registered with png_set_write_fn.
    auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

}  // namespace

Bytes encodePng(const Image& image, int zoom, PngChannels channels)
{
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendToBytes, nullptr);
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
            // Integer division repeats each source pixel along both axes: at zoom 4, output
            // columns 4 to 7 all read source column 1.
            const Colour& pixel = image.at(static_cast<int>(x) / zoom, static_cast<int>(y) / zoom);
            png_byte* out = &row[std::size_t{x} * bytesPerPixel];
            out[0] = toByte(pixel.r);
            out[1] = toByte(pixel.g);
            out[2] = toByte(pixel.b);
            if (alpha) {
                out[3] = toByte(pixel.a);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a write that fails only then is caught by the
    // test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "orbshift_art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writePng(const Image& image, const std::string& path, int zoom, PngChannels channels)
{
    return writeFile(path, encodePng(image, zoom, channels));
}
