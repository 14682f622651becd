/*
 * Turns images into complete bitmap files held in memory, appending every byte in order to one
 * growing vector. The direct-colour formats share a single writer that takes colours straight from
 * the pixels, while the indexed one puts a colour table between the headers and its rows of
 * indices. The headers are written first and state the final file size, so what follows must match
 * the sizes computed there exactly.
 */
#include "tools/art/bmp.h"

namespace {

constexpr std::uint32_t HeadersSize = 14 + 40;
constexpr std::uint32_t PixelsPerMetre = 2835;

// Low byte first, as the format demands whatever the byte order of the machine.
void put16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Rounds the row up to whole 32-bit words. Five pixels at 24 bits are 120 bits, which gives (120 +
// 31) / 32 = 4 words or 16 bytes: 15 of colour and one of padding.
std::uint32_t rowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<std::uint32_t>(width * bitsPerPixel) + 31) / 32) * 4;
}

// Both headers; the pixel rows follow the colour table of `paletteEntries`.
Bytes headers(int width, int height, int bitsPerPixel, std::uint32_t paletteEntries)
{
    const std::uint32_t imageSize =
        rowBytes(width, bitsPerPixel) * static_cast<std::uint32_t>(height);
    // Each table entry takes four bytes, so pixels start at 54 without a table and at 54 + 1024 =
    // 1078 with 256 entries.
    const std::uint32_t pixelOffset = HeadersSize + 4 * paletteEntries;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, PixelsPerMetre);
    put32(out, PixelsPerMetre);
    put32(out, paletteEntries);
    put32(out, 0);
    return out;
}

// `rowStart` is the size of `out` before the row's first pixel. Padding is measured from there and
// not from the file's start, because the 54 header bytes are not a multiple of four.
void padRow(Bytes& out, std::size_t rowStart, std::uint32_t stride)
{
    while (out.size() - rowStart < stride) {
        out.push_back(0);
    }
}

Bytes directColour(const Image& image, int bitsPerPixel)
{
    Bytes out = headers(image.width, image.height, bitsPerPixel, 0);
    const std::uint32_t stride = rowBytes(image.width, bitsPerPixel);
    // The image stores its top row first and the file its bottom row first, hence the downward
    // count.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            const Colour& pixel = image.at(x, y);
            out.push_back(toByte(pixel.b));
            out.push_back(toByte(pixel.g));
            out.push_back(toByte(pixel.r));
            if (bitsPerPixel == 32) {
                out.push_back(toByte(pixel.a));
            }
        }
        padRow(out, rowStart, stride);
    }
    return out;
}

}  // namespace

Bytes bmp24(const Image& image) { return directColour(image, 24); }

Bytes bmp32(const Image& image) { return directColour(image, 32); }

Bytes bmp8(const IndexedImage& image)
{
    constexpr std::uint32_t Entries = 256;
    Bytes out = headers(image.width, image.height, 8, Entries);
    for (std::uint32_t i = 0; i < Entries; ++i) {
        // A shorter palette is filled up with black, since the header has already promised 256
        // entries and placed the pixels behind them.
        const std::array<std::uint8_t, 3> entry =
            i < image.palette.size() ? image.palette[i] : std::array<std::uint8_t, 3>{0, 0, 0};
        out.push_back(entry[2]);
        out.push_back(entry[1]);
        out.push_back(entry[0]);
        out.push_back(0);
    }
    const std::uint32_t stride = rowBytes(image.width, 8);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            out.push_back(image.indices[static_cast<std::size_t>(y) * image.width + x]);
        }
        padRow(out, rowStart, stride);
    }
    return out;
}
