// PNG files of the tool's images.
#pragma once

#include <string>

#include "tools/art/bmp.h"
#include "tools/art/image.h"

enum class PngChannels { Rgb, Rgba };

// The PNG file of `image` with each pixel shown as `zoom` x `zoom`.
Bytes encodePng(const Image& image, int zoom, PngChannels channels);
// Writes `bytes` to `path`; false (with a line on standard error) when the
// file cannot be written.
bool writeFile(const std::string& path, const Bytes& bytes);
// Writes the PNG file of `image`, as writeFile.
bool writePng(const Image& image, const std::string& path, int zoom, PngChannels channels);
