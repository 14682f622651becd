/*
 * Converts pixels between direct and palette formats and copies or fills rows of them. A direct
 * format is built from channel masks, which become a shift and a bit count per channel; the
 * palette and general paths go from pixel value to Rgb and back through decode and encode. copyRow
 * picks the cheapest of three paths: a plain move for equal 16-bit layouts, masking for 16-bit
 * layouts whose channels end at the same bits, and pixel by pixel for the rest. Coordinates and
 * counts are not checked against the surface, so callers must clip first.
 */
#include "platform/device/gdi/pixel_format.h"

#include <cstring>
#include <limits>

namespace device::gdi {
namespace {

// Finds the lowest set bit, then counts the unbroken run of ones above it: 0x07C0 gives shift 6
// and 5 bits. Bits after a gap in the mask are ignored.
Channel channelOf(DWORD mask)
{
    Channel channel{0, 0};
    // Without this test the search for a set bit would never find one.
    if (mask == 0) return channel;
    while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
    // The limit of 32 comes first, so the mask is never shifted by its full width.
    while (channel.shift + channel.bits < 32 && ((mask >> (channel.shift + channel.bits)) & 1) != 0)
        ++channel.bits;
    return channel;
}

DWORD maskOf(Channel channel)
{
    if (channel.bits == 0) return 0;
    // The one is 64 bits wide so that a channel of 32 bits can still be shifted. For shift 6 and 5
    // bits: (32 - 1) << 6 = 0x07C0.
    return static_cast<DWORD>(((std::uint64_t{1} << channel.bits) - 1) << channel.shift);
}

DWORD directMask(const PixelFormat& format)
{
    return maskOf(format.red) | maskOf(format.green) | maskOf(format.blue);
}

// The field moves to the top of the byte with zeros below, so a full 5-bit channel, 31, becomes
// 248 and not 255. Channels wider than 8 bits lose their low bits.
std::uint8_t widen(PixelValue value, Channel channel)
{
    if (channel.bits == 0) return 0;
    const PixelValue field = (value & maskOf(channel)) >> channel.shift;
    if (channel.bits >= 8) return static_cast<std::uint8_t>(field >> (channel.bits - 8));
    return static_cast<std::uint8_t>(field << (8 - channel.bits));
}

// The reverse of widen: for 5 bits, 248 >> 3 gives 31 again, and so does 255.
PixelValue narrow(std::uint8_t component, Channel channel)
{
    if (channel.bits == 0) return 0;
    const PixelValue field = channel.bits >= 8 ? PixelValue{component} << (channel.bits - 8)
                                               : PixelValue{component} >> (8 - channel.bits);
    return field << channel.shift;
}

bool sameChannels(const PixelFormat& a, const PixelFormat& b)
{
    auto same = [](Channel x, Channel y) { return x.shift == y.shift && x.bits == y.bits; };
    return same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue);
}

// Two 16-bit formats whose channels end at the same high bit convert by
// masking alone: narrowing drops low bits, widening adds zero bits.
bool topAligned16(const PixelFormat& a, const PixelFormat& b)
{
    if (a.bitsPerPixel != 16 || b.bitsPerPixel != 16 || a.palette || b.palette) return false;
    auto top = [](Channel x, Channel y) { return x.shift + x.bits == y.shift + y.bits; };
    // Green of frameFormat ends at 6 + 5 = 11 and green of screenFormat at 5 + 6 = 11, so these
    // two formats pass.
    return top(a.red, b.red) && top(a.green, b.green) && top(a.blue, b.blue);
}

bool keyMatches(const PixelFormat& format, PixelValue value, const ColourKey& key)
{
    if (!key.enabled) return false;
    // Palette pixels are compared by colour and not by index, so every entry that holds the key
    // colour matches.
    if (format.palette) return decode(format, value) == key.colour;
    // Bits outside the channels are masked off, since encode leaves them clear in the key: bit 5
    // of a frameFormat pixel must not spoil a match.
    return (value & directMask(format)) == key.value;
}

std::uint16_t load16(const std::uint8_t* row, int x)
{
    // Going through memcpy puts no alignment demand on the row and breaks no aliasing rule.
    std::uint16_t value;
    std::memcpy(&value, row + 2 * x, sizeof value);
    return value;
}

void store16(std::uint8_t* row, int x, std::uint16_t value)
{
    std::memcpy(row + 2 * x, &value, sizeof value);
}

// Rows go in blocks of eight pixels through local arrays, which the
// compiler turns into vector operations; the last few go one by one.
// `convert(in, out)` is the pixel to store over `out` for source pixel `in`.
constexpr int Block = 8;

template <typename Convert>
void copyRow16(const std::uint8_t* from, std::uint8_t* to, int count, Convert convert)
{
    int i = 0;
    for (; i + Block <= count; i += Block) {
        std::uint16_t in[Block];
        std::uint16_t out[Block];
        std::memcpy(in, from + 2 * i, sizeof in);
        // The destination is read too, because convert may hand back the old pixel for one that
        // the key skips.
        std::memcpy(out, to + 2 * i, sizeof out);
        for (int j = 0; j < Block; ++j) out[j] = convert(in[j], out[j]);
        std::memcpy(to + 2 * i, out, sizeof out);
    }
    for (; i < count; ++i) store16(to, i, convert(load16(from, i), load16(to, i)));
}

// Keeps the bits in `mask`, which both formats share. The key is compared under `keyMask`, the
// source's own channels, since `mask` may lack bits that tell two source colours apart.
void copyRow16(const std::uint8_t* from, std::uint8_t* to, int count, DWORD mask,
               const ColourKey& key, DWORD keyMask)
{
    const auto kept = static_cast<std::uint16_t>(mask);
    if (!key.enabled) {
        copyRow16(from, to, count, [kept](std::uint16_t in, std::uint16_t) {
            return static_cast<std::uint16_t>(in & kept);
        });
        return;
    }
    const auto compared = static_cast<std::uint16_t>(keyMask);
    const auto skipped = static_cast<std::uint16_t>(key.value);
    copyRow16(from, to, count, [=](std::uint16_t in, std::uint16_t out) {
        // A skipped pixel is stored again with its old value, so each pixel of a block gets a
        // store and the loop needs no separate path.
        return (in & compared) == skipped ? out : static_cast<std::uint16_t>(in & kept);
    });
}

}  // namespace

PixelFormat directFormat(int bitsPerPixel, DWORD redMask, DWORD greenMask, DWORD blueMask)
{
    return {
        bitsPerPixel, channelOf(redMask), channelOf(greenMask), channelOf(blueMask), nullptr, 0};
}

PixelFormat paletteFormat(int bitsPerPixel, const Rgb* palette, int paletteSize)
{
    // The palette is pointed to, not copied: it must outlive the format and each Surface that
    // carries it.
    return {bitsPerPixel, {0, 0}, {0, 0}, {0, 0}, palette, paletteSize};
}

// Bit 5 belongs to no channel here; the screen's format uses it as the lowest bit of green.
PixelFormat frameFormat() { return directFormat(16, 0xF800, 0x07C0, 0x001F); }
PixelFormat screenFormat() { return directFormat(16, 0xF800, 0x07E0, 0x001F); }

Rgb decode(const PixelFormat& format, PixelValue value)
{
    if (format.palette) {
        // An index past the end of the palette reads as black instead of reading beyond the array.
        if (value >= static_cast<PixelValue>(format.paletteSize)) return {0, 0, 0};
        return format.palette[value];
    }
    return {widen(value, format.red), widen(value, format.green), widen(value, format.blue)};
}

PixelValue encode(const PixelFormat& format, Rgb colour)
{
    if (!format.palette)
        return narrow(colour.r, format.red) | narrow(colour.g, format.green) |
               narrow(colour.b, format.blue);
    // Index 0 is also the answer for an empty palette.
    PixelValue best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < format.paletteSize; ++i) {
        const Rgb entry = format.palette[i];
        const int dr = entry.r - colour.r;
        const int dg = entry.g - colour.g;
        const int db = entry.b - colour.b;
        // Squared distance in RGB; its largest value, 3 * 255 * 255 = 195075, fits an int easily.
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win when entries are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<PixelValue>(i);
        }
    }
    return best;
}

PixelValue readPixel(const PixelFormat& format, const std::uint8_t* row, int x)
{
    switch (format.bitsPerPixel) {
    // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, shifted right by 7 - 2
    // = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1U;
    case 8: return row[x];
    case 16: return load16(row, x);
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return PixelValue{p[0]} | PixelValue{p[1]} << 8 | PixelValue{p[2]} << 16;
    }
    default: {
        PixelValue value;
        std::memcpy(&value, row + 4 * x, sizeof value);
        return value;
    }
    }
}

void writePixel(const PixelFormat& format, std::uint8_t* row, int x, PixelValue value)
{
    switch (format.bitsPerPixel) {
    case 1: {
        // For x = 10 the bit is 0x80 >> 2 = 0x20; the byte's other seven pixels are written back
        // unchanged.
        const auto bit = static_cast<std::uint8_t>(0x80U >> (x & 7));
        row[x >> 3] =
            static_cast<std::uint8_t>((value & 1U) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        return;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); return;
    case 16: store16(row, x, static_cast<std::uint16_t>(value)); return;
    case 24: {
        std::uint8_t* p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
        return;
    }
    default: std::memcpy(row + 4 * x, &value, sizeof value); return;
    }
}

ColourKey noKey() { return {false, {0, 0, 0}, 0}; }

ColourKey colourKey(const PixelFormat& sourceFormat, COLORREF colour)
{
    const Rgb rgb = rgbOf(colour);
    // The value stays 0 for palette sources because keyMatches compares their colour instead. The
    // key fits only sources of this format.
    return {true, rgb, sourceFormat.palette ? 0 : encode(sourceFormat, rgb)};
}

void copyRow(const Surface& source, int sourceX, int sourceY, const Surface& destination, int x,
             int y, int count, const ColourKey& key)
{
    const std::uint8_t* from = source.row(sourceY);
    std::uint8_t* to = destination.row(y);
    const PixelFormat& in = source.format;
    const PixelFormat& out = destination.format;
    if (topAligned16(in, out)) {
        if (!key.enabled && sameChannels(in, out)) {
            // memmove, because source and destination may be overlapping parts of one bitmap.
            std::memmove(to + 2 * x, from + 2 * sourceX, static_cast<std::size_t>(count) * 2);
            return;
        }
        // Between frameFormat and screenFormat the common mask is 0xFFDF: going to the frame drops
        // bit 5, and coming from it leaves bit 5 clear.
        copyRow16(from + 2 * sourceX, to + 2 * x, count, directMask(in) & directMask(out), key,
                  directMask(in));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const PixelValue value = readPixel(in, from, sourceX + i);
        if (keyMatches(in, value, key)) continue;
        // With a palette destination, encode searches the whole palette for each pixel.
        writePixel(out, to, x + i, encode(out, decode(in, value)));
    }
}

// The value is stored as it is, so callers encode the colour for this surface's format beforehand.
void fillRow(const Surface& surface, int x, int y, int count, PixelValue value)
{
    std::uint8_t* to = surface.row(y);
    if (surface.format.bitsPerPixel == 16) {
        const auto pixel = static_cast<std::uint16_t>(value);
        for (int i = 0; i < count; ++i) store16(to, x + i, pixel);
        return;
    }
    for (int i = 0; i < count; ++i) writePixel(surface.format, to, x + i, value);
}

}  // namespace device::gdi
