// The dialog font: one face at one size, rendered as one-bit glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device::gdi {

// fonts-wine's face whose 13-pixel strike is the dialog font.
constexpr const char* DialogFontPath = "/usr/share/wine/fonts/ms_sans_serif.ttf";

struct Glyph {
    int left;     // from the pen to the first column
    int top;      // from the baseline up to the first row
    int width;
    int rows;
    int advance;  // pen movement to the next character
    std::vector<std::uint8_t> ink;  // width x rows, 1 where the glyph is drawn
};

// Loads the face at `path`, or after one line on standard error a sans face
// that fontconfig finds. Replaces a font loaded before.
void loadFontFrom(const std::string& path);
// The family of the loaded face ("" when no face could be loaded).
const std::string& loadedFontFamily();

// The glyph of a character; control characters and characters the face
// lacks without a default glyph are empty. Loads the fonts on first use.
const Glyph& glyphOf(char32_t character);

}  // namespace device::gdi
