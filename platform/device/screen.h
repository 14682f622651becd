// The handheld's one screen surface, drawn by every service and shown by the host.
#pragma once

#include <cstdint>

#include "platform/api/shell.h"

namespace device {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int ScreenStride = ScreenWidth * 2;  // bytes a row
constexpr int NavigationBarHeight = 26;
constexpr int MenuBarTop = ScreenHeight - MenuBarHeight;  // 294

// RGB565, rows top-down. `generation` grows with every change so that a host
// presents only when something was drawn.
struct Screen {
    std::uint16_t pixels[ScreenHeight][ScreenWidth];
    std::uint64_t generation;
};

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

Screen& screen();
inline void touchScreen() { ++screen().generation; }

}  // namespace device
