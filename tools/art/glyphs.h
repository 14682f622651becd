// The 8 x 8 status glyphs: digits, the slash and the letters of the level
// names. Solid blue-grey strokes stand on the key colour, which the game
// skips; the top-left pixel, which the game reads as the key, is never a stroke.
#pragma once

#include "tools/art/image.h"

constexpr int GlyphSize = 8;
// The glyphs in resource order, from the first digit.
constexpr const char GlyphOrder[] = "0123456789/ACEIMNOPRSTVX";
constexpr int GlyphCount = sizeof GlyphOrder - 1;

Colour glyphKeyColour();
// The tile of one character of GlyphOrder.
Image drawGlyph(char character);
