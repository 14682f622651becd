// Reduction of a picture to a palette (median cut), for 8-bit bitmaps.
#pragma once

#include "tools/art/bmp.h"
#include "tools/art/image.h"

// The opaque picture with at most `colours` palette entries, each pixel
// mapped to its nearest entry.
IndexedImage quantise(const Image& image, int colours);
