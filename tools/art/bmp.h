// BMP file images: 14-byte file header, 40-byte information header, rows
// bottom-up, each row padded to a multiple of four bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/art/image.h"

using Bytes = std::vector<std::uint8_t>;

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;                 // rows top-down
    std::vector<std::array<std::uint8_t, 3>> palette;  // r, g, b; at most 256
};

// 24 bits per pixel; alpha is ignored.
Bytes bmp24(const Image& image);
// 8 bits per pixel with a colour table of 256 entries (unused ones black).
Bytes bmp8(const IndexedImage& image);
// 32 bits per pixel: B, G, R and straight alpha.
Bytes bmp32(const Image& image);
