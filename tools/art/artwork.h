// Everything the tool draws, as images, and the files made from them.
#pragma once

#include <string>
#include <vector>

#include "tools/art/bmp.h"
#include "tools/art/image.h"

constexpr int GemSizeCount = 7;  // 3, 5, ..., 15 pixels
constexpr int IconSizes[] = {16, 32, 48};
// The desktop's icon theme takes larger ones too.
constexpr int DesktopIconSizes[] = {16, 32, 48, 64, 128, 256};
// The web page's: its manifest's icons, plain and maskable, and its favicon.
constexpr int WebIconSizes[] = {192, 512};
constexpr int FaviconSize = 32;

struct Artwork {
    std::vector<Image> gems;    // colour-major, as the bitmaps 1000..1041
    std::vector<Image> glyphs;  // as the bitmaps 1042..1065
    IndexedImage title;         // bitmap 1066
    std::vector<Image> icons;   // icon group 101, in IconSizes order
};

Artwork drawArtwork();
// The program's icon, `size` pixels square, transparent around it.
Image drawIcon(int size);
// The icon for a launcher that crops it to any shape: opaque, the page's
// background colour around a gem that keeps inside the central circle of
// 80 % of the width that every crop leaves.
Image drawMaskableIcon(int size);

struct OutputFile {
    std::string name;  // the resource id, then the kind: "1000.bmp", "7000.wav"
    Bytes bytes;
};

// The resource files: the bitmaps, the icon group and the sounds.
std::vector<OutputFile> artworkFiles(const Artwork& artwork);
// The web page's icons as PNG files: icon-N.png, icon-maskable-N.png for
// each of WebIconSizes, and favicon.png.
std::vector<OutputFile> webIconFiles();
// The title as a plain image, through its palette.
Image expand(const IndexedImage& image);
