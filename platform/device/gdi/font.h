// The dialog font: one face at one size as one-bit glyphs, baked into the
// program at build time (tools/font) so text is the same pixels on every host.
#pragma once

#include <cstdint>

#include "platform/device/gdi/font_metrics.h"

namespace device::gdi {

struct Glyph {
    int left;  // from the pen to the first column
    int top;   // from the baseline up to the first row
    int width;
    int rows;
    int advance;              // pen movement to the next character
    const std::uint8_t* ink;  // width x rows, 1 where the glyph is drawn
};

// The baked table: Latin-1 by code, then the face's default glyph.
constexpr int BakedGlyphCount = 0x100 + 1;
extern const Glyph bakedGlyphs[BakedGlyphCount];
extern const FontMetrics bakedFontMetrics;

// The glyph of a character: control characters are empty, characters beyond
// Latin-1 draw the face's default glyph.
const Glyph& glyphOf(char32_t character);

}  // namespace device::gdi
