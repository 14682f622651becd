// Pixel formats of bitmaps and the screen, and the conversions between them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/types.h"

namespace device::gdi {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline Rgb rgbOf(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// One colour channel of a direct format: its bits in the pixel value.
struct Channel {
    int shift;
    int bits;
};

// How a pixel is stored: direct (16, 24, 32 bits, channels by mask) or
// through a palette (1 or 8 bits). 24 and 32-bit pixels are stored blue
// first, as BMP files store them.
struct PixelFormat {
    int bitsPerPixel;
    Channel red;
    Channel green;
    Channel blue;
    const Rgb* palette;  // null for direct formats
    int paletteSize;
};

PixelFormat directFormat(int bitsPerPixel, DWORD redMask, DWORD greenMask, DWORD blueMask);
PixelFormat paletteFormat(int bitsPerPixel, const Rgb* palette, int paletteSize);

// The game's frame format (green in bits 6 to 10) and the screen's RGB565.
PixelFormat frameFormat();
PixelFormat screenFormat();

// A pixel value in its format's own terms: the 16-bit value, the 24-bit
// value, or the palette index.
using PixelValue = std::uint32_t;

// Widening shifts in zeros and narrowing keeps the high bits, so a 5-bit
// green becomes the screen's 6-bit green shifted left by one (bit 0 clear)
// and back again unchanged.
Rgb decode(const PixelFormat& format, PixelValue value);
// Palette formats take the nearest entry.
PixelValue encode(const PixelFormat& format, Rgb colour);

// Rows of pixels in memory: row y starts at row0 + y * pitch (pitch is
// negative for rows stored bottom-up).
struct Surface {
    std::uint8_t* row0;
    std::ptrdiff_t pitch;
    int width;
    int height;
    PixelFormat format;

    std::uint8_t* row(int y) const { return row0 + y * pitch; }
};

PixelValue readPixel(const PixelFormat& format, const std::uint8_t* row, int x);
void writePixel(const PixelFormat& format, std::uint8_t* row, int x, PixelValue value);

// Source pixels equal to the key are skipped by copies that have one. The
// key is compared in the source's own format: a 16-bit source matches the
// colour reduced to 16 bits, a palette source the palette's colour.
struct ColourKey {
    bool enabled;
    Rgb colour;
    PixelValue value;  // the colour encoded in the source format
};
ColourKey noKey();
ColourKey colourKey(const PixelFormat& sourceFormat, COLORREF colour);

// Copies `count` pixels from (sourceX, sourceY) to (x, y), converting.
void copyRow(const Surface& source, int sourceX, int sourceY, const Surface& destination, int x,
             int y, int count, const ColourKey& key);
// Sets `count` pixels from (x, y) to one value of the surface's format.
void fillRow(const Surface& surface, int x, int y, int count, PixelValue value);

}  // namespace device::gdi
