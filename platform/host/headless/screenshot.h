// Screenshots: the device's screen as a PNG file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device/screen.h"

namespace device {

// Writes the 240 x 320 screen as an 8-bit RGB PNG, each screen pixel as a
// square of `scale` x `scale`; false with the reason in `error` when the
// file cannot be written.
bool writeScreenshot(const std::string& path, const Screen& surface, std::string& error,
                     int scale = 1);

}  // namespace device
