// The gem: a shaded sphere lit from the top left, with a highlight.
#pragma once

#include "tools/art/image.h"

constexpr int GemColourCount = 6;  // blue, cyan, green, magenta, red, orange
// The smallest gem that carries its colour's mark.
constexpr int SmallestMarkedGem = 7;

// The gem of `colour` filling a `size`-pixel square, anti-aliased; outside
// the circle the image is transparent.
Image drawGem(int colour, int size);
// The same gem with its colour's mark set into it, so that the colours tell
// apart by shape as well: blue a plus, cyan a ring, green three pips, magenta
// a cross, red a square, orange a diamond. Gems below SmallestMarkedGem stay
// plain.
Image drawMarkedGem(int colour, int size);
