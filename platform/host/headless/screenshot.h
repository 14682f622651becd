// Screenshots: the device's screen as a PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device/screen.h"

namespace device {

// A screen pixel's 8-bit channels: each RGB565 channel widened by repeating
// its high bits, so that black stays 0 and full intensity becomes 255.
struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
constexpr Rgb expandRgb565(std::uint16_t pixel)
{
    const unsigned red = (pixel >> 11) & 0x1Fu;
    const unsigned green = (pixel >> 5) & 0x3Fu;
    const unsigned blue = pixel & 0x1Fu;
    return {static_cast<std::uint8_t>((red << 3) | (red >> 2)),
            static_cast<std::uint8_t>((green << 2) | (green >> 4)),
            static_cast<std::uint8_t>((blue << 3) | (blue >> 2))};
}

// Writes the 240 x 320 screen as an 8-bit RGB PNG; false with the reason in
// `error` when the file cannot be written.
bool writeScreenshot(const std::string& path, const Screen& surface, std::string& error);

}  // namespace device
