// The gem: a shaded sphere lit from the top left, with a highlight.
#pragma once

#include "tools/art/image.h"

constexpr int GemColourCount = 6;  // blue, cyan, green, magenta, red, orange

// The gem of `colour` filling a `size`-pixel square, anti-aliased; outside
// the circle the image is transparent.
Image drawGem(int colour, int size);
