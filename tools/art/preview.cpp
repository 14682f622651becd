#include "tools/art/preview.h"

#include "tools/art/glyphs.h"
#include "tools/art/png.h"
#include "tools/art/title.h"

namespace {

constexpr int Margin = 4;
constexpr int ColumnLeft = TitleWidth + 3 * Margin;
constexpr int GemPitch = 17;
constexpr int GlyphPitch = 9;
constexpr int GlyphsPerRow = 12;
constexpr int SheetWidth = ColumnLeft + GemPitch * GemSizeCount + 2 * Margin;
constexpr int SheetHeight = TitleHeight + 2 * Margin;

void fill(Image& sheet, int left, int top, int width, int height, const Colour& colour)
{
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            sheet.at(x, y) = colour;
        }
    }
}

// The gems as the board shows them: on black, one row per colour.
int drawGems(Image& sheet, const Artwork& artwork, int top)
{
    const int rows = static_cast<int>(artwork.gems.size()) / GemSizeCount;
    fill(sheet, ColumnLeft, top, GemPitch * GemSizeCount, GemPitch * rows, rgb(0, 0, 0));
    for (std::size_t i = 0; i < artwork.gems.size(); ++i) {
        const Image& gem = artwork.gems[i];
        const int column = static_cast<int>(i) % GemSizeCount;
        const int row = static_cast<int>(i) / GemSizeCount;
        const int inset = (GemPitch - gem.width) / 2;
        sheet.paste(gem, ColumnLeft + column * GemPitch + inset, top + row * GemPitch + inset);
    }
    return top + GemPitch * rows + Margin;
}

// The glyphs on black; `keyed` shows them as the game draws them.
int drawGlyphs(Image& sheet, const Artwork& artwork, int top, bool keyed)
{
    const int rows = (GlyphCount + GlyphsPerRow - 1) / GlyphsPerRow;
    fill(sheet, ColumnLeft, top, GlyphPitch * GlyphsPerRow + 1, GlyphPitch * rows + 1,
         rgb(0, 0, 0));
    const Colour key = glyphKeyColour();
    for (std::size_t i = 0; i < artwork.glyphs.size(); ++i) {
        Image glyph = artwork.glyphs[i];
        for (Colour& pixel : glyph.pixels) {
            if (keyed && pixel.r == key.r && pixel.g == key.g && pixel.b == key.b) {
                pixel.a = 0;
            }
        }
        const int column = static_cast<int>(i) % GlyphsPerRow;
        const int row = static_cast<int>(i) / GlyphsPerRow;
        sheet.paste(glyph, ColumnLeft + 1 + column * GlyphPitch, top + 1 + row * GlyphPitch);
    }
    return top + GlyphPitch * rows + 1 + Margin;
}

// The icons over a checkerboard, which shows their transparency.
void drawIcons(Image& sheet, const Artwork& artwork, int top)
{
    int left = ColumnLeft;
    for (const Image& icon : artwork.icons) {
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const bool light = ((x / 4) + (y / 4)) % 2 == 0;
                sheet.at(left + x, top + y) = light ? rgb(200, 200, 200) : rgb(150, 150, 150);
            }
        }
        sheet.paste(icon, left, top);
        left += icon.width + Margin;
    }
}

Image composeSheet(const Artwork& artwork)
{
    Image sheet(SheetWidth, SheetHeight, rgb(70, 70, 80));
    sheet.paste(expand(artwork.title), Margin, Margin);
    int top = drawGems(sheet, artwork, Margin);
    top = drawGlyphs(sheet, artwork, top, true);
    top = drawGlyphs(sheet, artwork, top, false);
    drawIcons(sheet, artwork, top);
    return sheet;
}

}  // namespace

bool writePreview(const Artwork& artwork, const std::string& path, int zoom)
{
    return writePng(composeSheet(artwork), path, zoom, PngChannels::Rgb);
}
