// Bitmaps, BMP images and pixel access for the GDI tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/api/gdi.h"

namespace gdi_test {

// The game's frame format (green in bits 6 to 10) and RGB565.
constexpr DWORD FrameGreen = 0x07C0;
constexpr DWORD Green565 = 0x07E0;

struct Dib {
    HBITMAP bitmap;
    std::uint8_t* bits;
    int width;
    int height;
    int stride;
    HDC dc;  // a memory DC with the bitmap selected

    std::uint16_t at(int x, int y) const;
    void set(int x, int y, std::uint16_t value) const;
    void fill(std::uint16_t value) const;
};

// A top-down 16-bit DIB section with the red, given green and blue masks,
// selected into a fresh memory DC.
Dib makeDib(int width, int height, DWORD greenMask = FrameGreen);

struct Colour {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// BMP file images, rows stored bottom-up as BMP files store them.
std::vector<std::uint8_t> bmp24(int width, int height,
                                const std::function<Colour(int, int)>& pixel);
std::vector<std::uint8_t> bmp8(int width, int height, const std::vector<Colour>& palette,
                               const std::function<std::uint8_t(int, int)>& index);

}  // namespace gdi_test
