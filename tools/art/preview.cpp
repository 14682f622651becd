/*
 * Composes contact sheets from finished artwork and hands them to the PNG writer. The main sheet
 * has the title on the left and a column of gems, glyphs and icons on the right. The gem and glyph
 * steps return the top of the next free block, so their order in composeSheet sets the layout. The
 * status sheet instead spells sample texts glyph by glyph and repeats them at three scales.
 */
#include "tools/art/preview.h"

#include <cstring>
#include <iterator>

#include "tools/art/glyphs.h"
#include "tools/art/png.h"
#include "tools/art/title.h"

namespace {

constexpr int Margin = 4;
// The title starts one margin in, so three margins leave a gap of two, 8 pixels, before this
// column.
constexpr int ColumnLeft = TitleWidth + 3 * Margin;
constexpr int GemPitch = 17;
constexpr int GlyphPitch = 9;
constexpr int GlyphsPerRow = 12;
// The width allows for the gem block and the height for the title, so more glyphs or icons do not
// make the sheet grow.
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
    // The gems are expected in runs of GemSizeCount, one run per colour: the index divided by that
    // count is the row, the remainder the column.
    const int rows = static_cast<int>(artwork.gems.size()) / GemSizeCount;
    fill(sheet, ColumnLeft, top, GemPitch * GemSizeCount, GemPitch * rows, rgb(0, 0, 0));
    for (std::size_t i = 0; i < artwork.gems.size(); ++i) {
        const Image& gem = artwork.gems[i];
        const int column = static_cast<int>(i) % GemSizeCount;
        const int row = static_cast<int>(i) / GemSizeCount;
        // Centres the gem in its 17-pixel cell: a width of 11 gives 3, a width of 9 gives 4. The
        // same inset serves vertically, so gems are taken to be square.
        const int inset = (GemPitch - gem.width) / 2;
        sheet.paste(gem, ColumnLeft + column * GemPitch + inset, top + row * GemPitch + inset);
    }
    return top + GemPitch * rows + Margin;
}

// The glyphs on black; `keyed` shows them as the game draws them.
int drawGlyphs(Image& sheet, const Artwork& artwork, int top, bool keyed)
{
    // Rounds up, so that a partly filled last row counts: 24 glyphs would need 2 rows, 25 would
    // need (25 + 11) / 12 = 3.
    const int rows = (GlyphCount + GlyphsPerRow - 1) / GlyphsPerRow;
    // The extra pixel each way makes room for the one-pixel offset at which the glyphs are pasted.
    fill(sheet, ColumnLeft, top, GlyphPitch * GlyphsPerRow + 1, GlyphPitch * rows + 1,
         rgb(0, 0, 0));
    const Colour key = glyphKeyColour();
    for (std::size_t i = 0; i < artwork.glyphs.size(); ++i) {
        Image glyph = artwork.glyphs[i];
        for (Colour& pixel : glyph.pixels) {
            // The match is exact, so a colour merely close to the key stays visible.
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
                // Squares of 4 pixels, counted from the icon's own corner: x = 5, y = 2 gives 1 +
                // 0, an odd sum, hence dark.
                const bool light = ((x / 4) + (y / 4)) % 2 == 0;
                sheet.at(left + x, top + y) = light ? rgb(200, 200, 200) : rgb(150, 150, 150);
            }
        }
        sheet.paste(icon, left, top);
        left += icon.width + Margin;
    }
}

// `image` with each pixel enlarged to `zoom` x `zoom`.
Image enlarged(const Image& image, int zoom)
{
    Image out(image.width * zoom, image.height * zoom);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.at(x, y) = image.at(x / zoom, y / zoom);
        }
    }
    return out;
}

// `text` in status glyphs on black, as the status area spells it: one
// glyph every GlyphPitch pixels, drawn keyed, spaces left empty.
Image statusLine(const Artwork& artwork, const std::string& text)
{
    Image line(GlyphPitch * static_cast<int>(text.size()), GlyphSize, rgb(0, 0, 0));
    const Colour key = glyphKeyColour();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The position in GlyphOrder is the index into artwork.glyphs, so both must keep the same
        // order. Characters without a glyph leave a gap but still take up their pitch.
        const char* found = std::strchr(GlyphOrder, text[i]);
        if (text[i] == ' ' || found == nullptr) {
            continue;
        }
        Image glyph = artwork.glyphs[static_cast<std::size_t>(found - GlyphOrder)];
        for (Colour& pixel : glyph.pixels) {
            if (pixel.r == key.r && pixel.g == key.g && pixel.b == key.b) {
                pixel.a = 0;
            }
        }
        line.paste(glyph, GlyphPitch * static_cast<int>(i), 0);
    }
    return line;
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

// The level names, scores and attempts counters, each at 1x, 2x and 4x.
Image composeStatusSheet(const Artwork& artwork)
{
    const std::string lines[] = {"NOVICE", "EXPERT", "MASTER", "0", "1234567890", "10/4", " 9/12"};
    constexpr int Zooms[] = {1, 2, 4};
    // Ten characters is the longest sample, "1234567890". A longer one would run into the next
    // enlargement.
    constexpr int LineWidth = 10 * GlyphPitch;
    constexpr int LineHeight = GlyphSize * 4 + 2 * Margin;
    // Four margins: one at each side and two between the scales. The copies start at x = 4, 98 and
    // 282, and the last ends at 642 of 646.
    Image sheet(LineWidth * (1 + 2 + 4) + 4 * Margin,
                LineHeight * static_cast<int>(std::size(lines)), rgb(0, 0, 0));
    int top = Margin;
    for (const std::string& text : lines) {
        const Image line = statusLine(artwork, text);
        int left = Margin;
        for (int zoom : Zooms) {
            sheet.paste(enlarged(line, zoom), left, top);
            left += LineWidth * zoom + Margin;
        }
        top += LineHeight;
    }
    return sheet;
}

}  // namespace

bool writePreview(const Artwork& artwork, const std::string& path, int zoom)
{
    return writePng(composeSheet(artwork), path, zoom, PngChannels::Rgb);
}

bool writeStatusSheet(const Artwork& artwork, const std::string& path)
{
    // Zoom stays 1 because the sheet already holds its own enlargements.
    return writePng(composeStatusSheet(artwork), path, 1, PngChannels::Rgb);
}
