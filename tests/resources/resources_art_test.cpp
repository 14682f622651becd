// The art and the sounds: drawn reproducibly, in the formats and sizes that
// the image bank, the title screen, the icon and the sound player expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/resources.h"
#include "resources/resource_table.h"
#include "tools/colour_vision/colour_vision.h"

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// Assembles the value byte by byte, so p needs no alignment and the machine's own byte order does
// not matter. The caller must know that two bytes are there. The bytes 36 00 in hexadecimal give
// 54.
std::uint32_t read16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t read32(const std::uint8_t* p) { return read16(p) | (read16(p + 2) << 16); }
// PNG's numbers are big-endian.
std::uint32_t readBig32(const std::uint8_t* p)
{
    // The first byte is widened to an unsigned type before the shift; as a plain int, a byte of
    // 0x80 or more would be shifted into the sign bit.
    return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// One decoded picture. Pixels are stored row by row as red, green, blue, with palette indices
// already resolved to colours. fileSize is the size the header states, which lets the icon test
// step from one image to the next in a packed block.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::size_t paletteEntries = 0;
    std::size_t fileSize = 0;
    std::vector<Rgb> pixels;  // top-down
    std::vector<int> alpha;   // 32-bit images only
    // Does no range check: x equal to width reads the first pixel of the next row, so callers must
    // stay inside the picture.
    [[nodiscard]] Rgb at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// Decodes one BMP file image (24, 32 or 8 bits, bottom-up, uncompressed)
// from the start of `bytes`; nothing when it is malformed.
std::optional<Bitmap> decodeBmp(const std::uint8_t* bytes, std::size_t size)
{
    // The two headers take 14 + 40 = 54 bytes. Testing the size first keeps the fixed-offset reads
    // here and below inside the buffer.
    if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M' || read32(bytes + 14) != 40) {
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.fileSize = read32(bytes + 2);
    bitmap.width = static_cast<int>(read32(bytes + 18));
    bitmap.height = static_cast<int>(read32(bytes + 22));
    bitmap.bitsPerPixel = static_cast<int>(read16(bytes + 28));
    bitmap.paletteEntries = read32(bytes + 46);
    const std::size_t offset = read32(bytes + 10);
    const std::size_t bytesPerPixel = bitmap.bitsPerPixel / 8;
    // Rows are padded to four bytes: a 24-bit row of 15 pixels is 45 bytes, stored as 48.
    const std::size_t stride = (bytesPerPixel * bitmap.width + 3) / 4 * 4;
    const bool knownDepth =
        bitmap.bitsPerPixel == 8 || bitmap.bitsPerPixel == 24 || bitmap.bitsPerPixel == 32;
    // The pixels must follow the palette directly and end exactly at the stated file size: a 3 x 3
    // image of 24 bits has rows of 12 bytes, so 54 + 36 = 90. A negative height, which marks a
    // top-down BMP, is refused. The file may be smaller than the buffer, since more images can
    // follow it.
    if (!knownDepth || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 4096 ||
        bitmap.height > 4096 || read32(bytes + 30) != 0 || bitmap.fileSize > size ||
        offset + stride * bitmap.height != bitmap.fileSize ||
        offset != 54 + 4 * bitmap.paletteEntries) {
        return std::nullopt;
    }
    for (int y = 0; y < bitmap.height; ++y) {
        // The first stored row is the bottom one, so with a height of 3, y = 0 reads stored row 2.
        const std::uint8_t* row = bytes + offset + stride * (bitmap.height - 1 - y);
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.bitsPerPixel == 8) {
                // An index past the palette would pick up pixel bytes as a colour, so the whole
                // image is refused.
                if (row[x] >= bitmap.paletteEntries) {
                    return std::nullopt;
                }
                // Palette entries are four bytes each: blue, green, red and one unused.
                const std::uint8_t* entry = bytes + 54 + std::size_t{4} * row[x];
                bitmap.pixels.push_back({entry[2], entry[1], entry[0]});
            } else {
                const std::uint8_t* p = row + bytesPerPixel * x;
                bitmap.pixels.push_back({p[2], p[1], p[0]});
                if (bytesPerPixel == 4) {
                    bitmap.alpha.push_back(p[3]);
                }
            }
        }
    }
    return bitmap;
}

// Returns the first matching entry, or null when there is none. With a typeName the numeric type
// is ignored and the names are compared by content; without one, only entries that have no type
// name can match.
const device::ResourceEntry* find(std::uint16_t type, const wchar_t* typeName, int id)
{
    const device::ResourceTable& table = programResources();
    for (std::size_t i = 0; i < table.count; ++i) {
        const device::ResourceEntry& entry = table.entries[i];
        const bool sameType = typeName ? entry.typeName && std::wstring(entry.typeName) == typeName
                                       : entry.typeName == nullptr && entry.type == type;
        if (sameType && entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr std::uint16_t BitmapType = 2;
constexpr std::uint16_t IconGroupType = 14;

// Looks up and decodes an embedded bitmap. The stated file size must equal the entry's size, so
// stray bytes after the image fail the test too, which decodeBmp alone would let pass.
Bitmap bitmap(int id)
{
    const device::ResourceEntry* entry = find(BitmapType, nullptr, id);
    EXPECT_NE(entry, nullptr) << "bitmap " << id;
    const auto decoded = decodeBmp(static_cast<const std::uint8_t*>(entry->data), entry->size);
    EXPECT_TRUE(decoded.has_value()) << "bitmap " << id;
    EXPECT_EQ(decoded->fileSize, entry->size) << "bitmap " << id;
    return *decoded;
}

// Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
// vector.
std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of one run of the art tool (`option` before the folder, if any), by name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
runArtTool(const fs::path& folder, const std::string& option = "")
{
    // The single quotes keep a path with blanks in one piece for the shell. An empty option leaves
    // only extra spaces, not an empty argument.
    const std::string command =
        std::string("'") + ORBSHIFT_ART_TOOL + "' " + option + " '" + folder.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        files.emplace_back(file.path().filename().string(), readFile(file.path()));
    }
    // Directory order is unspecified. Sorting by name makes two runs comparable, gives the hash a
    // fixed order and lets the web icon test match files by position.
    std::sort(files.begin(), files.end());
    return files;
}

// Compares two fresh runs with each other, then each file of the first run with the resource
// embedded under its id.
TEST(ResourcesArt, ToolDrawsTheSameBytesOnEveryRunAsTheProgramEmbeds)
{
    std::string pattern = (fs::temp_directory_path() / "orbshift-art-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern;
    const auto first = runArtTool(base / "first");
    const auto second = runArtTool(base / "second");
    // The files are already in memory, so the folder can go before the assertions, and a failure
    // there leaves nothing behind.
    fs::remove_all(base);
    ASSERT_EQ(first.size(), 72u);  // 67 bitmaps, 4 sounds, the icon group
    EXPECT_EQ(first, second);
    for (const auto& [name, bytes] : first) {
        // stoi reads the leading digits and stops at the first other character, so "7000.wav"
        // gives 7000. File names must therefore begin with the resource id.
        const int id = std::stoi(name);
        const bool wave = name.find(".wav") != std::string::npos;
        const bool icons = name.find(".icons") != std::string::npos;
        // For a wave the numeric type passed here has no effect, because find goes by the type
        // name once it is given one.
        const device::ResourceEntry* entry =
            find(icons ? IconGroupType : BitmapType, wave ? L"WAVE" : nullptr, id);
        ASSERT_NE(entry, nullptr) << name;
        const auto* data = static_cast<const std::uint8_t*>(entry->data);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + entry->size), bytes) << name;
    }
}

// The art tool's whole output, pinned: a change of the drawing code, of the
// compiler or of the maths library that alters one byte shows here. After
// changing the art on purpose, put the hash the failure prints in its place.
constexpr std::uint64_t ArtOutputHash = 0xE3CED6A1223F3799;

// FNV-1a over every file's name and bytes, in name order.
std::uint64_t hashOf(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files)
{
    std::uint64_t hash = 0xCBF29CE484222325u;
    // The byte is mixed in before the multiplication, which is what sets FNV-1a apart from FNV-1.
    // The unsigned product wraps at 64 bits, as the hash requires.
    auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 0x100000001B3u; };
    for (const auto& [name, bytes] : files) {
        std::for_each(name.begin(), name.end(),
                      [&add](char c) { add(static_cast<std::uint8_t>(c)); });
        // The zero byte ends the name. Without it, a name "ab" with content "c" would hash the
        // same as a name "a" with content "bc".
        add(0);
        // for_each takes its own copy of add, but the copy still refers to the same hash, so the
        // updates are kept.
        std::for_each(bytes.begin(), bytes.end(), add);
    }
    return hash;
}

// A hash as the constants above write it.
std::string shownHash(std::uint64_t hash)
{
    // "0x", 16 digits and the terminating null need 19 characters.
    char shown[24];
    std::snprintf(shown, sizeof shown, "0x%016llX", static_cast<unsigned long long>(hash));
    return shown;
}

// Complements the test above: when the tool and the embedded resources change together they still
// agree with each other, and only the pinned value shows it.
TEST(ResourcesArt, ToolOutputHasThePinnedHash)
{
    std::string pattern = (fs::temp_directory_path() / "orbshift-art-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const auto files = runArtTool(fs::path(pattern) / "out");
    fs::remove_all(pattern);
    const std::uint64_t hash = hashOf(files);
    EXPECT_EQ(hash, ArtOutputHash)
        << "the art tool drew other bytes; if the art was changed on purpose, set ArtOutputHash in "
        << __FILE__ << " to " << shownHash(hash);
}

// The web page's icons, pinned as the art is.
constexpr std::uint64_t WebIconsHash = 0xC76CE85E95766E94;

TEST(ResourcesArt, WebIconsArePngsOfTheManifestSizesTheMaskableOnesOpaque)
{
    std::string pattern = (fs::temp_directory_path() / "orbshift-art-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const auto files = runArtTool(fs::path(pattern) / "web", "--web-icons");
    fs::remove_all(pattern);
    struct Expected {
        const char* name;
        std::uint32_t size;
        int colourType;  // 2 RGB (opaque), 6 RGBA
    };
    // Must stay in name order, since runArtTool sorts its result and the loop pairs the two lists
    // by index.
    const Expected expected[] = {{"favicon.png", 32, 6},
                                 {"icon-192.png", 192, 6},
                                 {"icon-512.png", 512, 6},
                                 {"icon-maskable-192.png", 192, 2},
                                 {"icon-maskable-512.png", 512, 2}};
    // Stops the test on a different count, so the loop cannot index past the end of expected.
    ASSERT_EQ(files.size(), std::size(expected));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = files[i];
        ASSERT_EQ(name, expected[i].name);
        // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, which covers the offsets
        // read below: the chunk type at 12, the width at 16, the height at 20 and the colour type
        // at 25.
        ASSERT_GT(bytes.size(), 33u) << name;
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR") << name;
        EXPECT_EQ(readBig32(&bytes[16]), expected[i].size) << name;
        EXPECT_EQ(readBig32(&bytes[20]), expected[i].size) << name;
        EXPECT_EQ(bytes[25], expected[i].colourType) << name;
    }
    const std::uint64_t hash = hashOf(files);
    EXPECT_EQ(hash, WebIconsHash) << "the art tool drew other web icons; if they were "
                                     "changed on purpose, set WebIconsHash in "
                                  << __FILE__ << " to " << shownHash(hash);
}

TEST(ResourcesArt, GemsAreTwentyFourBitSquaresOfTheirSizesWithDarkCorners)
{
    // Bitmap 1006 is the 15-pixel gem of colour 0. Its corner stands for the background that the
    // other gems must share.
    const Rgb square = bitmap(1006).at(0, 0);
    EXPECT_LT(square[0] + square[1] + square[2], 90);
    for (int colour = 0; colour < 6; ++colour) {
        for (int k = 0; k < 7; ++k) {
            // Each colour has seven consecutive ids, one for each size from 3 to 15 pixels in
            // steps of 2. Colour 2 with k = 3 is bitmap 1017, 9 pixels wide.
            const int id = 1000 + 7 * colour + k;
            const Bitmap gem = bitmap(id);
            const int size = 3 + 2 * k;
            EXPECT_EQ(gem.width, size) << id;
            EXPECT_EQ(gem.height, size) << id;
            EXPECT_EQ(gem.bitsPerPixel, 24) << id;
            // The brightest pixel: the centre may lie on the colour's mark.
            int brightest = 0;
            for (const Rgb& pixel : gem.pixels) {
                brightest = std::max(brightest, pixel[0] + pixel[1] + pixel[2]);
            }
            // Relative to the background: a corner whose channels add up to 80 asks for a pixel
            // above 240.
            EXPECT_GT(brightest, 3 * (square[0] + square[1] + square[2])) << id;
            // The circles of 3 and 5 pixels still reach into their corner pixels.
            if (size >= 7) {
                for (const auto& [x, y] :
                     {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
                    EXPECT_EQ(gem.at(x, y), square) << id;
                }
            }
        }
    }
}

// Mean colour of the 15-pixel gem's disc.
Rgb discColour(int colour)
{
    const Bitmap gem = bitmap(1000 + 7 * colour + 6);
    Rgb sum = {0, 0, 0};
    int count = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            // Takes the pixels within 5 of the centre (7, 7), 81 in all, which leaves the outer
            // rim and the background out of the mean.
            if ((x - 7) * (x - 7) + (y - 7) * (y - 7) <= 25) {
                for (int c = 0; c < 3; ++c) {
                    sum[c] += gem.at(x, y)[c];
                }
                ++count;
            }
        }
    }
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

// Compares channels with each other instead of with fixed values, so shades may be adjusted as
// long as each index keeps its hue.
TEST(ResourcesArt, GemColoursFollowTheColourIndex)
{
    const Rgb blue = discColour(0);
    const Rgb cyan = discColour(1);
    const Rgb green = discColour(2);
    const Rgb magenta = discColour(3);
    const Rgb red = discColour(4);
    const Rgb orange = discColour(5);
    EXPECT_TRUE(blue[2] > blue[1] && blue[1] > blue[0]);
    EXPECT_TRUE(cyan[1] > 2 * cyan[0] && cyan[2] > 2 * cyan[0]);
    EXPECT_TRUE(green[1] > 2 * green[0] && green[1] > 2 * green[2]);
    EXPECT_TRUE(magenta[0] > 2 * magenta[1] && magenta[2] > 2 * magenta[1]);
    EXPECT_TRUE(red[0] > 2 * red[1] && red[0] > 2 * red[2]);
    // The last condition keeps orange away from red: its green must be more than one and a half
    // times red's, so above 60 when red's is 40.
    EXPECT_TRUE(orange[0] > orange[1] && orange[1] > 2 * orange[2] && 2 * orange[1] > 3 * red[1]);
}

TEST(ResourcesArt, EveryGemSizeIsLitFromTheTopLeft)
{
    for (int colour = 0; colour < 6; ++colour) {
        // Starts at 7 pixels; the gems of 3 and 5 are left out.
        for (int k = 2; k < 7; ++k) {
            const Bitmap gem = bitmap(1000 + 7 * colour + k);
            int brightestX = 0;
            int brightestY = 0;
            // Below the sum of a black pixel, so the first pixel is always taken.
            int brightest = -1;
            for (int y = 0; y < gem.height; ++y) {
                for (int x = 0; x < gem.width; ++x) {
                    const Rgb p = gem.at(x, y);
                    // The strict comparison keeps the first of equally bright pixels in reading
                    // order, the topmost and then the leftmost.
                    if (p[0] + p[1] + p[2] > brightest) {
                        brightest = p[0] + p[1] + p[2];
                        brightestX = x;
                        brightestY = y;
                    }
                }
            }
            // Strictly left of the centre column: at 7 pixels the limit is 3, so only columns 0 to
            // 2 pass.
            EXPECT_LT(brightestX, gem.width / 2) << "colour " << colour << " size " << gem.width;
            EXPECT_LT(brightestY, gem.height / 2) << "colour " << colour << " size " << gem.width;
        }
    }
}

using colour_vision::Deficiency;

// The gem bitmap of `colour` at `size` pixels, each pixel as `deficiency`
// shows it (or as it is, without one).
std::vector<colour_vision::Rgb> gemAsSeen(int colour, int size,
                                          std::optional<Deficiency> deficiency)
{
    // Turns a size back into its place in the colour's run of ids: 11 pixels give (11 - 3) / 2 =
    // 4, so colour 1 is bitmap 1011. The size must be odd and from 3 to 15.
    const Bitmap gem = bitmap(1000 + 7 * colour + (size - 3) / 2);
    std::vector<colour_vision::Rgb> seen;
    for (const Rgb& pixel : gem.pixels) {
        // The simulation is handed channels from 0 to 1, so the bytes are scaled down first.
        const colour_vision::Rgb plain = {pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0};
        seen.push_back(deficiency ? colour_vision::simulate(*deficiency, plain) : plain);
    }
    return seen;
}

TEST(ResourcesArt, EveryPairOfGemColoursStaysApartForEachKindOfColourBlindness)
{
    // A pixel differs clearly at this CIELAB distance; a pair must differ
    // clearly in at least a row's worth of pixels at the board's and the
    // launchers' sizes. Unmarked, red, orange and green share all but a few.
    constexpr double ClearDifference = 20;
    const std::optional<Deficiency> visions[] = {std::nullopt, Deficiency::Protanopia,
                                                 Deficiency::Deuteranopia, Deficiency::Tritanopia};
    for (int size = 11; size <= 15; size += 2) {
        for (const std::optional<Deficiency>& vision : visions) {
            std::vector<std::vector<colour_vision::Rgb>> gems;
            for (int colour = 0; colour < 6; ++colour) {
                gems.push_back(gemAsSeen(colour, size, vision));
            }
            // With b starting after a, the six colours make 15 pairs, each compared once for a
            // given size and vision.
            for (int a = 0; a < 6; ++a) {
                for (int b = a + 1; b < 6; ++b) {
                    int clear = 0;
                    // Compares the pixels at the same position in both gems, so a mark drawn on
                    // one of them counts as well as a difference in hue.
                    for (std::size_t i = 0; i < gems[a].size(); ++i) {
                        clear +=
                            colour_vision::difference(gems[a][i], gems[b][i]) >= ClearDifference;
                    }
                    // The demand grows with the gem: 11 of 121 pixels at the smallest size here,
                    // 15 of 225 at the largest.
                    EXPECT_GE(clear, size)
                        << "colours " << a << " and " << b << ", " << size << " pixels, "
                        << (vision ? colour_vision::name(*vision) : "normal");
                }
            }
        }
    }
}

// Matches the key colour exactly; a shade next to it counts as a stroke in the glyph test.
bool isKey(const Rgb& pixel) { return pixel == Rgb{204, 204, 255}; }

// A 24-bit colour in the image bank's 16-bit format.
std::uint16_t inFrameFormat(const Rgb& pixel)
{
    // Keeps the top five bits of each channel, with red from bit 11, green from bit 6 and blue
    // from bit 0; bit 5 stays 0. The key (204, 204, 255) becomes 25, 25 and 31, which is 0xCE5F.
    return static_cast<std::uint16_t>((pixel[0] >> 3) << 11 | (pixel[1] >> 3) << 6 | pixel[2] >> 3);
}

TEST(ResourcesArt, GlyphsAreSolidBrightStrokesOnTheKeyColour)
{
    const std::uint16_t key = inFrameFormat({204, 204, 255});
    // These 24 glyphs follow the 42 gems, which end at 1041, and the title picture comes next at
    // 1066.
    for (int id = 1042; id <= 1065; ++id) {
        const Bitmap glyph = bitmap(id);
        EXPECT_EQ(glyph.width, 8) << id;
        EXPECT_EQ(glyph.height, 8) << id;
        EXPECT_EQ(glyph.bitsPerPixel, 24) << id;
        EXPECT_TRUE(isKey(glyph.at(0, 0))) << id;
        int strokes = 0;
        for (const Rgb& pixel : glyph.pixels) {
            if (isKey(pixel)) {
                continue;
            }
            ++strokes;
            // Bright blue-grey, never dim edging, and not turned into the key
            // by the image bank's conversion.
            EXPECT_TRUE(pixel[2] > pixel[0] && pixel[2] >= pixel[1]) << id;
            // The three channels must average more than 160.
            EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 3 * 160) << id;
            // Nearby colours can merge when the low bits are dropped: (200, 205, 248) would also
            // become 0xCE5F and so be taken for the key.
            EXPECT_NE(inFrameFormat(pixel), key) << id;
        }
        // The checks in the loop say nothing about a glyph with no strokes, so a blank one is
        // caught here.
        EXPECT_GE(strokes, 7) << id;
    }
}

TEST(ResourcesArt, TitleIsAnEightBitPictureWithAPalette)
{
    const Bitmap title = bitmap(1066);
    EXPECT_EQ(title.width, 240);
    EXPECT_EQ(title.height, 270);
    EXPECT_EQ(title.bitsPerPixel, 8);
    // More than 16 colours, and no more than the 256 that a one-byte index can reach.
    EXPECT_GT(title.paletteEntries, 16u);
    EXPECT_LE(title.paletteEntries, 256u);
}

TEST(ResourcesArt, TitleButtonsAreDrawnExactlyOverTheirTapRegions)
{
    const Bitmap title = bitmap(1066);
    // Tap regions in client coordinates; the picture is shown at client (0, 2).
    struct Region {
        int left;
        int top;
        int right;
        int bottom;
    };
    for (const Region client : {Region{12, 239, 67, 259}, Region{179, 239, 224, 259}}) {
        // Moves the region up by the two rows at which the picture starts, so client rows 239 to
        // 259 are picture rows 237 to 257. Right and bottom are inclusive in the loops below.
        const Region r = {client.left, client.top - 2, client.right, client.bottom - 2};
        // Along each edge, the pixel on the border must differ from its neighbour just outside. A
        // button drawn one pixel off has at least one edge where the two may be equal, and fails
        // there.
        for (int x = r.left; x <= r.right; ++x) {
            EXPECT_NE(title.at(x, r.top), title.at(x, r.top - 1)) << "x " << x;
            EXPECT_NE(title.at(x, r.bottom), title.at(x, r.bottom + 1)) << "x " << x;
        }
        for (int y = r.top; y <= r.bottom; ++y) {
            EXPECT_NE(title.at(r.left, y), title.at(r.left - 1, y)) << "y " << y;
            EXPECT_NE(title.at(r.right, y), title.at(r.right + 1, y)) << "y " << y;
        }
    }
}

TEST(ResourcesArt, IconGroupHoldsThreeSizesWithAlpha)
{
    const device::ResourceEntry* entry = find(IconGroupType, nullptr, 101);
    ASSERT_NE(entry, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(entry->data);
    std::size_t offset = 0;
    for (int size : {16, 32, 48}) {
        // The three images lie back to back without a directory, so each is decoded from where the
        // last one ended.
        const auto icon = decodeBmp(bytes + offset, entry->size - offset);
        ASSERT_TRUE(icon.has_value()) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        EXPECT_EQ(icon->bitsPerPixel, 32);
        // The first and last alpha values belong to the top-left and bottom-right corners, which
        // must be fully transparent.
        EXPECT_EQ(icon->alpha.front(), 0);
        EXPECT_EQ(icon->alpha.back(), 0);
        // The centre pixel, which must be opaque: for size 16 the index is 8 * 16 + 8 = 136.
        EXPECT_EQ(icon->alpha[static_cast<std::size_t>(size / 2 * size + size / 2)], 255);
        offset += icon->fileSize;
    }
    // The three images must fill the entry exactly, with nothing after the last one.
    EXPECT_EQ(offset, entry->size);
}

// A decoded sound: rate is in samples per second, and with a single channel the number of samples
// divided by the rate is the length in seconds.
struct Wave {
    std::uint32_t rate = 0;
    std::vector<int> samples;
};

// Parses a RIFF WAVE image of 16-bit mono PCM; nothing when it is not one.
std::optional<Wave> decodeWave(const std::uint8_t* bytes, std::size_t size)
{
    // The RIFF length leaves out the first eight bytes, the tag and the length itself, hence size
    // - 8.
    if (size < 12 || std::string(bytes, bytes + 4) != "RIFF" || read32(bytes + 4) != size - 8 ||
        std::string(bytes + 8, bytes + 12) != "WAVE") {
        return std::nullopt;
    }
    Wave wave;
    bool format = false;
    // Walks the chunks, each with a four-byte id and a four-byte length before its content. Kinds
    // other than the two handled here are passed over.
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::string id(bytes + at, bytes + at + 4);
        const std::uint32_t length = read32(bytes + at + 4);
        const std::uint8_t* chunk = bytes + at + 8;
        // A chunk that claims more bytes than remain makes the whole file invalid.
        if (at + 8 + length > size) {
            return std::nullopt;
        }
        if (id == "fmt ") {
            wave.rate = read32(chunk + 4);
            // Format tag 1 is PCM. One channel of 16 bits means 2 bytes for each sample, so the
            // byte rate has to be twice the sample rate.
            format = length >= 16 && read16(chunk) == 1 && read16(chunk + 2) == 1 &&
                     read32(chunk + 8) == wave.rate * 2 && read16(chunk + 12) == 2 &&
                     read16(chunk + 14) == 16;
        } else if (id == "data" && format) {
            // Samples are taken only once a valid format chunk has been seen; a data chunk ahead
            // of it is ignored.
            for (std::uint32_t i = 0; i + 1 < length; i += 2) {
                // The cast restores the sign: the bytes FF FF read as 65535 and become -1.
                wave.samples.push_back(static_cast<std::int16_t>(read16(chunk + i)));
            }
        }
        // Chunks start at even offsets, so an odd length is followed by a padding byte: a length
        // of 5 advances by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return format && !wave.samples.empty() ? std::optional<Wave>(wave) : std::nullopt;
}

TEST(ResourcesArt, SoundsAreShortMonoPcmWavesWithGentleEnds)
{
    // Resource id, then the shortest and longest length allowed, in seconds.
    const std::tuple<int, double, double> cues[] = {
        {7000, 1.0, 1.6}, {7001, 0.02, 0.08}, {7002, 0.3, 0.55}, {7003, 0.2, 0.45}};
    for (const auto& [id, shortest, longest] : cues) {
        const device::ResourceEntry* entry = find(0, L"WAVE", id);
        ASSERT_NE(entry, nullptr) << id;
        const auto wave = decodeWave(static_cast<const std::uint8_t*>(entry->data), entry->size);
        ASSERT_TRUE(wave.has_value()) << id;
        const double seconds = static_cast<double>(wave->samples.size()) / wave->rate;
        EXPECT_GE(seconds, shortest) << id;
        EXPECT_LE(seconds, longest) << id;
        int peak = 0;
        for (int sample : wave->samples) {
            peak = std::max(peak, std::abs(sample));
        }
        // 16-bit samples reach 32767, so this bound leaves headroom against clipping, while the
        // next one rules out a sound that is almost silent.
        EXPECT_LT(peak, 32000) << id;
        EXPECT_GT(peak, 8000) << id;
        EXPECT_LT(std::abs(wave->samples.front()), 100) << id;
        EXPECT_LT(std::abs(wave->samples.back()), 100) << id;
        // No step at either end: the first and last half millisecond stay quiet.
        const std::size_t halfMillisecond = wave->rate / 2000;
        for (std::size_t i = 0; i < halfMillisecond; ++i) {
            // The limit follows the sound's own peak: with a peak of 12000, samples near either
            // end must stay below 3000.
            EXPECT_LT(std::abs(wave->samples[i]), peak / 4) << id;
            EXPECT_LT(std::abs(wave->samples[wave->samples.size() - 1 - i]), peak / 4) << id;
        }
    }
}

// The loudness of each successive 50 ms of a wave: its root mean square.
std::vector<double> loudnessByWindow(const Wave& wave)
{
    // A twentieth of a second in samples. A shorter remainder at the end of the wave is left out,
    // so a wave under 50 ms gives an empty list.
    const std::size_t window = wave.rate / 20;
    std::vector<double> loudness;
    for (std::size_t start = 0; start + window <= wave.samples.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            // Summed as doubles, because a single square can reach 2 to the power of 30 and a few
            // of them would overflow an int.
            sum += static_cast<double>(wave.samples[i]) * wave.samples[i];
        }
        loudness.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return loudness;
}

TEST(ResourcesArt, FanfareRingsOutInsteadOfBeingCutOff)
{
    const device::ResourceEntry* entry = find(0, L"WAVE", 7000);
    ASSERT_NE(entry, nullptr);
    const auto wave = decodeWave(static_cast<const std::uint8_t*>(entry->data), entry->size);
    ASSERT_TRUE(wave.has_value());
    const std::vector<double> loudness = loudnessByWindow(*wave);
    // Ten windows are half a second. This also ensures that the list is not empty before its
    // largest element is used.
    ASSERT_GE(loudness.size(), 10u);
    const auto loudest = std::max_element(loudness.begin(), loudness.end());
    // After the chord's last note it only grows quieter, down to a whisper.
    for (auto window = loudest + 1; window != loudness.end(); ++window) {
        EXPECT_LE(*window, *(window - 1) * 1.02) << "window " << window - loudness.begin();
    }
    // The end must lie below a fiftieth of the loudest window. This also fails a sound that is
    // loudest in its last window, where the loop above has nothing to compare.
    EXPECT_LT(loudness.back(), *loudest / 50);
}

}  // namespace
