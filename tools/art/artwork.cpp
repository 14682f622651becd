/*
 * Draws the gems, glyphs, title and icons in memory and turns them into named file contents,
 * leaving the writing to the caller. drawArtwork makes the pictures and artworkFiles numbers them
 * by their place in its vectors, so the drawing order settles which id a picture gets. The web
 * icons go from drawIcon straight to PNG.
 */
#include "tools/art/artwork.h"

#include "tools/art/gem.h"
#include "tools/art/glyphs.h"
#include "tools/art/palette.h"
#include "tools/art/png.h"
#include "tools/art/sounds.h"
#include "tools/art/title.h"

namespace {

// The ranges adjoin: 6 colours in 7 sizes fill 1000 to 1041, so one more of either would run into
// the glyphs' ids.
constexpr int FirstGemId = 1000;
constexpr int FirstGlyphId = 1042;
constexpr int TitleId = 1066;
constexpr int IconGroupId = 101;

// The dark square under every gem; its corners stay visible.
Colour gemSquare() { return rgb(14, 14, 24); }

Image gemOnSquare(int colour, int size)
{
    // The gem's surroundings are transparent and bmp24 drops alpha, so the gem is laid on an
    // opaque square first.
    Image image(size, size, gemSquare());
    image.paste(drawMarkedGem(colour, size), 0, 0);
    return image;
}

std::string bitmapName(int id) { return std::to_string(id) + ".bmp"; }

// The page's background (the manifest's background and theme colour).
Colour pageBackground() { return rgb(0, 0, 0); }
// The maskable icon's gem, as a part of its width: inside the safe circle.
constexpr double MaskableGemShare = 0.625;

}  // namespace

Artwork drawArtwork()
{
    Artwork artwork;
    for (int colour = 0; colour < GemColourCount; ++colour) {
        for (int k = 0; k < GemSizeCount; ++k) {
            // Colour 2 at k = 2 is 7 pixels wide and lands at index 2 * 7 + 2 = 16, bitmap 1016.
            artwork.gems.push_back(gemOnSquare(colour, 3 + 2 * k));
        }
    }
    for (int i = 0; i < GlyphCount; ++i) {
        artwork.glyphs.push_back(drawGlyph(GlyphOrder[i]));
    }
    // 256 colours are the most that one-byte indices and bmp8's table can hold.
    artwork.title = quantise(drawTitle(), 256);
    for (int size : IconSizes) {
        artwork.icons.push_back(drawIcon(size));
    }
    return artwork;
}

Image drawIcon(int size) { return drawGem(0, size); }

Image drawMaskableIcon(int size)
{
    // At size 192 the gem is 120 pixels wide with a margin of 36 on each side.
    const int gem = static_cast<int>(size * MaskableGemShare);
    Image image(size, size, pageBackground());
    image.paste(drawIcon(gem), (size - gem) / 2, (size - gem) / 2);
    return image;
}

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
    Bytes icons;
    // The icons' images are joined end to end in IconSizes order, with nothing added between them.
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

Image expand(const IndexedImage& image)
{
    Image plain(image.width, image.height);
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
        // Precondition: every index is below the palette's size.
        const auto& entry = image.palette[image.indices[i]];
        plain.pixels[i] = rgb(entry[0], entry[1], entry[2]);
    }
    return plain;
}

std::vector<OutputFile> webIconFiles()
{
    std::vector<OutputFile> files;
    for (int size : WebIconSizes) {
        const std::string suffix = std::to_string(size) + ".png";
        // Rgba keeps the transparency around the plain icon; the maskable one is opaque and needs
        // no alpha.
        files.push_back({"icon-" + suffix, encodePng(drawIcon(size), 1, PngChannels::Rgba)});
        files.push_back(
            {"icon-maskable-" + suffix, encodePng(drawMaskableIcon(size), 1, PngChannels::Rgb)});
    }
    files.push_back({"favicon.png", encodePng(drawIcon(FaviconSize), 1, PngChannels::Rgba)});
    return files;
}
