// The handheld's one screen surface, drawn by every service and shown by the host.
#pragma once

#include <cstdint>

namespace device {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int ScreenStride = ScreenWidth * 2;  // bytes a row
constexpr int NavigationBarHeight = 26;
constexpr int MenuBarHeight = 26;
constexpr int MenuBarTop = ScreenHeight - MenuBarHeight;  // 294

// RGB565, rows top-down. `generation` grows with every change so that a host
// presents only when something was drawn.
struct Screen {
    std::uint16_t pixels[ScreenHeight][ScreenWidth];
    std::uint64_t generation;
};

Screen& screen();
inline void touchScreen() { ++screen().generation; }

}  // namespace device
