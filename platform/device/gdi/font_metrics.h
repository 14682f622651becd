// The dialog font's measures (its glyphs: platform/device/gdi/font.h).
#pragma once

namespace device {

struct FontMetrics {
    int height;  // line height in pixels (baseY)
    int ascent;
    int baseX;  // average advance of A-Z a-z, (sum + 26) / 52
    int baseY;
};
const FontMetrics& dialogFontMetrics();

}  // namespace device
