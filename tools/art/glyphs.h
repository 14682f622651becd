// The 8 x 8 status glyphs: digits, the slash and the letters of the level
// names. Strokes and surroundings are the key colour, which the game skips,
// so a glyph shows as black strokes outlined in blue-grey.
#pragma once

#include "tools/art/image.h"

constexpr int GlyphSize = 8;
// The glyphs in resource order, from the first digit.
constexpr const char GlyphOrder[] = "0123456789/ACEIMNOPRSTVX";
constexpr int GlyphCount = sizeof GlyphOrder - 1;

Colour glyphKeyColour();
// The tile of one character of GlyphOrder.
Image drawGlyph(char character);
