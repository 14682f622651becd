// The host window's icon, decoded from the program's icon group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace device {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgba;  // 0xRRGGBBAA a pixel, rows top-down
};

// The largest 32-bit image of an icon group (BMP file images back to back,
// BI_RGB, bytes B, G, R, alpha). False when none can be read; damaged data
// never reads outside `size` bytes.
bool decodeIconGroup(const std::uint8_t* data, std::size_t size, IconImage& image);

}  // namespace device
