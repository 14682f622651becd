// A PNG file read back as 8-bit RGB and compared with the device's screen,
// for tests that look at what a host wrote or at a golden picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/screen.h"

namespace device {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top-down, three bytes a pixel
};

// False when the file is missing or not a PNG that libpng reads.
bool readPng(const std::string& path, RgbPicture& picture);

// The pixels of the picture that differ from the screen shown with each of
// its pixels a square of scale x scale (channels widened by expandRgb565);
// every pixel of the picture when the sizes differ.
int pixelsDifferingFrom(const RgbPicture& picture, const Screen& surface, int scale = 1);

}  // namespace device
