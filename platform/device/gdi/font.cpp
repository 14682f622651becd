/*
 * Serves glyphs and font metrics from the baked tables.
 */
#include "platform/device/gdi/font.h"

namespace device::gdi {

const Glyph& glyphOf(char32_t character)
{
    // BakedGlyphCount is 257, so 0x20AC is clamped to index 256.
    return bakedGlyphs[character < BakedGlyphCount - 1 ? character : BakedGlyphCount - 1];
}

}  // namespace device::gdi

namespace device {

const FontMetrics& dialogFontMetrics() { return gdi::bakedFontMetrics; }

}  // namespace device
