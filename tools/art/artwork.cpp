/*
 * Draws the program's pictures in memory and turns them, together with the sound cues, into named
 * file contents. drawArtwork fills the lists and artworkFiles numbers them by position, so the
 * drawing order decides which id each picture gets. Nothing is written to disk here; the caller
 * receives names and bytes.
 */
#include "tools/art/artwork.h"

#include "tools/art/gem.h"
#include "tools/art/glyphs.h"
#include "tools/art/palette.h"
#include "tools/art/sounds.h"
#include "tools/art/title.h"

namespace {

// The ids run on without gaps, leaving 42 names for gems (1000 to 1041) and 24 for glyphs (1042 to
// 1065). More pictures than that would repeat the names of the next range.
constexpr int FirstGemId = 1000;
constexpr int FirstGlyphId = 1042;
constexpr int TitleId = 1066;
constexpr int IconGroupId = 101;

// The dark square under every gem; its corners stay visible.
Colour gemSquare() { return rgb(14, 14, 24); }

Image gemOnSquare(int colour, int size)
{
    Image image(size, size, gemSquare());
    image.paste(drawMarkedGem(colour, size), 0, 0);
    return image;
}

std::string bitmapName(int id) { return std::to_string(id) + ".bmp"; }

}  // namespace

Artwork drawArtwork()
{
    Artwork artwork;
    // Sizes vary fastest, so a gem's id is 1000 + colour * GemSizeCount + k. The sides are odd
    // numbers from 3 up: k = 2 gives 7 pixels.
    for (int colour = 0; colour < GemColourCount; ++colour) {
        for (int k = 0; k < GemSizeCount; ++k) {
            artwork.gems.push_back(gemOnSquare(colour, 3 + 2 * k));
        }
    }
    for (int i = 0; i < GlyphCount; ++i) {
        artwork.glyphs.push_back(drawGlyph(GlyphOrder[i]));
    }
    // Reduced to at most 256 colours because the title is saved as an 8-bit BMP, whose pixels are
    // one-byte palette indices.
    artwork.title = quantise(drawTitle(), 256);
    for (int size : IconSizes) {
        artwork.icons.push_back(drawIcon(size));
    }
    return artwork;
}

// Uses the gem alone, without the dark square that lies under the gem bitmaps.
Image drawIcon(int size) { return drawGem(0, size); }

std::vector<OutputFile> artworkFiles(const Artwork& artwork)
{
    std::vector<OutputFile> files;
    int id = FirstGemId;
    for (const Image& gem : artwork.gems) {
        files.push_back({bitmapName(id++), bmp24(gem)});
    }
    id = FirstGlyphId;
    for (const Image& glyph : artwork.glyphs) {
        files.push_back({bitmapName(id++), bmp24(glyph)});
    }
    files.push_back({bitmapName(TitleId), bmp8(artwork.title)});
    // The icon images are joined end to end in the order of IconSizes, with no count or separator
    // added here.
    Bytes icons;
    for (const Image& icon : artwork.icons) {
        const Bytes image = bmp32(icon);
        icons.insert(icons.end(), image.begin(), image.end());
    }
    files.push_back({std::to_string(IconGroupId) + ".icons", icons});
    files.push_back({"7000.wav", fanfareCue()});
    files.push_back({"7001.wav", clickCue()});
    files.push_back({"7002.wav", dropCue()});
    files.push_back({"7003.wav", chimeCue()});
    return files;
}

// Looks up each index in the palette to get a plain image of the same size. Pixels keep their
// order, and each index must lie within the palette.
Image expand(const IndexedImage& image)
{
    Image plain(image.width, image.height);
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
        const auto& entry = image.palette[image.indices[i]];
        plain.pixels[i] = rgb(entry[0], entry[1], entry[2]);
    }
    return plain;
}
