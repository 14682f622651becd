#include "platform/device/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/device/services.h"

namespace device::gdi {
namespace {

// The dialog font's size: the line height of the wine face's strike.
constexpr int DialogPixelHeight = 13;
// A scalable fallback is tried from this many pixels down until its line
// height fits the dialog font's.
constexpr int FallbackLargestPixels = 13;
constexpr int FallbackSmallestPixels = 9;

struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family;
    FontMetrics metrics{DialogPixelHeight, 11, 6, DialogPixelHeight};
    std::unordered_map<char32_t, Glyph> glyphs;
    bool loaded = false;
};

Font& font()
{
    static Font instance;
    return instance;
}

int pixelsOf(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

int lineHeight(FT_Face face) { return pixelsOf(face->size->metrics.height); }

// Picks the strike of the exact dialog size; false when the face has none.
bool selectDialogStrike(FT_Face face)
{
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (face->available_sizes[i].height == DialogPixelHeight)
            return FT_Select_Size(face, i) == 0;
    }
    return false;
}

// The largest size whose line height fits the dialog font's.
bool selectFallbackSize(FT_Face face)
{
    if (FT_IS_SCALABLE(face)) {
        for (int pixels = FallbackLargestPixels; pixels >= FallbackSmallestPixels; --pixels) {
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0 &&
                lineHeight(face) <= DialogPixelHeight)
                return true;
        }
        return FT_Set_Pixel_Sizes(face, 0, FallbackSmallestPixels) == 0;
    }
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const int height = face->available_sizes[i].height;
        if (height <= DialogPixelHeight && (best < 0 || height > face->available_sizes[best].height))
            best = i;
    }
    return face->num_fixed_sizes > 0 && FT_Select_Size(face, best < 0 ? 0 : best) == 0;
}

FT_Face openFace(FT_Library library, const char* path, int index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, index, &face) != 0) return nullptr;
    return face;
}

// The file of fontconfig's best sans face, or an empty string.
std::string fallbackFile(int& index)
{
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, DialogPixelHeight);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
            file = reinterpret_cast<const char*>(name);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

FT_Face openFallback(FT_Library library)
{
    int index = 0;
    const std::string file = fallbackFile(index);
    if (file.empty()) return nullptr;
    FT_Face face = openFace(library, file.c_str(), index);
    if (face && !selectFallbackSize(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

Glyph render(FT_Face face, char32_t character)
{
    Glyph glyph{0, 0, 0, 0, 0, {}};
    if (character < 0x20 || character == 0x7F) return glyph;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows), 0);
    const int pitch = std::abs(bitmap.pitch);
    auto ink = glyph.ink.begin();
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < glyph.width; ++x) {
            const bool inked = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                   ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                   : row[x] >= 128;
            *ink++ = inked ? 1 : 0;
        }
    }
    return glyph;
}

void measure(Font& loaded)
{
    FT_Face face = loaded.face;
    int sum = 0;
    for (char32_t c = 'A'; c <= 'Z'; ++c) sum += glyphOf(c).advance;
    for (char32_t c = 'a'; c <= 'z'; ++c) sum += glyphOf(c).advance;
    loaded.metrics.height = lineHeight(face);
    loaded.metrics.ascent = pixelsOf(face->size->metrics.ascender);
    loaded.metrics.baseX = (sum + 26) / 52;
    loaded.metrics.baseY = loaded.metrics.height;
}

void release(Font& loaded)
{
    loaded.glyphs.clear();
    if (loaded.face) FT_Done_Face(loaded.face);
    loaded.face = nullptr;
    loaded.family.clear();
}

}  // namespace

void loadFontFrom(const std::string& path)
{
    Font& loaded = font();
    release(loaded);
    loaded.loaded = true;
    if (!loaded.library && FT_Init_FreeType(&loaded.library) != 0) {
        loaded.library = nullptr;
        std::fprintf(stderr, "orbshift: cannot start FreeType; text is not shown\n");
        return;
    }
    FT_Face face = openFace(loaded.library, path.c_str(), 0);
    if (face && !selectDialogStrike(face) && !selectFallbackSize(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    if (!face) {
        face = openFallback(loaded.library);
        const char* instead = face ? face->family_name : nullptr;
        std::fprintf(stderr,
                     "orbshift: the dialog font %s is missing (install the package fonts-wine); "
                     "%s%s\n",
                     path.c_str(), instead ? "using " : "no other font found, text is not shown",
                     instead ? instead : "");
    }
    if (!face) return;
    loaded.face = face;
    loaded.family = face->family_name ? face->family_name : "";
    measure(loaded);
}

const std::string& loadedFontFamily()
{
    if (!font().loaded) loadFonts();
    return font().family;
}

const Glyph& glyphOf(char32_t character)
{
    Font& loaded = font();
    if (!loaded.loaded) loadFonts();
    auto found = loaded.glyphs.find(character);
    if (found != loaded.glyphs.end()) return found->second;
    Glyph glyph = loaded.face ? render(loaded.face, character) : Glyph{0, 0, 0, 0, 0, {}};
    return loaded.glyphs.emplace(character, std::move(glyph)).first->second;
}

}  // namespace device::gdi

namespace device {

void loadFonts() { gdi::loadFontFrom(gdi::DialogFontPath); }

const FontMetrics& dialogFontMetrics()
{
    if (!gdi::font().loaded) loadFonts();
    return gdi::font().metrics;
}

}  // namespace device
