// PNG files of the tool's images.
#pragma once

#include <string>

#include "tools/art/image.h"

enum class PngChannels { Rgb, Rgba };

// Writes `image` with each pixel shown as `zoom` x `zoom`; false (with a line
// on standard error) when the file cannot be written.
bool writePng(const Image& image, const std::string& path, int zoom, PngChannels channels);
