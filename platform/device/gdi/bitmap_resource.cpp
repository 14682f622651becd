/*
 * Turns the bytes of a BMP file image or a packed DIB into a bitmap object. readLayout validates
 * the info header, readFormat and readPalette settle the pixel format, the palette and where the
 * rows begin, and the results gather in one Layout. Only after the whole layout has been checked
 * against the byte count does bitmapFromBmp create the bitmap and copy the rows, turning bottom-up
 * images over on the way. LoadBitmapW feeds it the bytes of a resource.
 */
#include "platform/device/gdi/bitmap_resource.h"

#include <cstring>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/resources.h"
#include "platform/device/gdi/objects.h"

namespace device::gdi {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr LONG MaxSide = 8192;

std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
LONG s32(const std::uint8_t* p) { return static_cast<LONG>(u32(p)); }

struct Layout {
    LONG width;
    LONG height;  // negative: rows top-down
    int bitsPerPixel;
    PixelFormat format;
    std::vector<Rgb> palette;
    std::size_t pixelsAt;  // offset of the rows in the image
};

// The palette of an 8-bit image: `entries` blue-green-red-unused quads.
bool readPalette(const std::uint8_t* data, std::size_t size, std::size_t at, std::size_t entries,
                 std::vector<Rgb>& palette)
{
    // The first test keeps size - at from wrapping, and dividing the remainder by 4 avoids a
    // product that could overflow.
    if (size < at || (size - at) / 4 < entries) return false;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* quad = data + at + 4 * i;
        palette.push_back({quad[2], quad[1], quad[0]});
    }
    return true;
}

// The pixel format the info header at `info` names, and `after`, the offset
// past its masks and palette; false for formats not drawn here.
bool readFormat(const std::uint8_t* data, std::size_t size, std::size_t info, Layout& layout,
                std::size_t& after)
{
    const std::uint8_t* header = data + info;
    const std::uint32_t compression = u32(header + 16);
    const std::uint32_t coloursUsed = u32(header + 32);
    // The header states its own size, so fields beyond the first 40 bytes are skipped: at info 14,
    // a 40-byte header gives 54.
    after = info + u32(header);
    const int bits = layout.bitsPerPixel;
    if (compression == BI_BITFIELDS && (bits == 16 || bits == 32)) {
        if (size < info + InfoHeaderSize + 12) return false;
        const std::uint8_t* masks = header + InfoHeaderSize;
        layout.format = directFormat(bits, u32(masks), u32(masks + 4), u32(masks + 8));
        // The masks are read at header offset 40 either way. After a 40-byte header they are 12
        // extra bytes; the size of a longer header is taken to include them.
        if (u32(header) == InfoHeaderSize) after += 12;
        return true;
    }
    if (compression != BI_RGB) return false;
    switch (bits) {
    case 8: {
        // Zero stands for a full palette, and larger counts are cut to what 8 bits can index: 300
        // becomes 256.
        const std::size_t entries = coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed;
        // The palette pointer stays null here because createBitmap later points the format at the
        // bitmap's own copy.
        layout.format = paletteFormat(8, nullptr, 0);
        if (!readPalette(data, size, after, entries, layout.palette)) return false;
        after += 4 * entries;
        return true;
    }
    case 16: layout.format = directFormat(16, 0x7C00, 0x03E0, 0x001F); return true;
    case 24:
    case 32: layout.format = directFormat(bits, 0xFF0000, 0x00FF00, 0x0000FF); return true;
    default: return false;
    }
}

// Reads the info header at `info` (bytes from the image's start); the rows
// are at `pixelsAt`, or right after the palette when it is zero.
bool readLayout(const std::uint8_t* data, std::size_t size, std::size_t info, std::size_t pixelsAt,
                Layout& layout)
{
    if (size < info + InfoHeaderSize) return false;
    const std::uint8_t* header = data + info;
    const std::uint32_t headerSize = u32(header);
    // The subtraction cannot wrap, since size was just found to be at least info + 40.
    if (headerSize < InfoHeaderSize || headerSize > size - info) return false;
    layout.width = s32(header + 4);
    layout.height = s32(header + 8);
    layout.bitsPerPixel = u16(header + 14);
    // A width above zero also keeps the stride below from being a zero divisor, and the lower
    // height limit makes negating the height safe from overflow.
    if (layout.width <= 0 || layout.width > MaxSide || layout.height == 0 ||
        layout.height > MaxSide || layout.height < -MaxSide)
        return false;
    std::size_t after = 0;
    if (!readFormat(data, size, info, layout, after)) return false;
    layout.pixelsAt = pixelsAt != 0 ? pixelsAt : after;
    const auto stride = static_cast<std::size_t>(rowBytes(layout.width, layout.bitsPerPixel));
    const auto rows = static_cast<std::size_t>(layout.height < 0 ? -layout.height : layout.height);
    // Dividing the bytes left by the stride counts the complete rows present. With 100 bytes left
    // and a stride of 12 there are 8, so a height of 9 is refused.
    return layout.pixelsAt <= size && (size - layout.pixelsAt) / stride >= rows;
}

}  // namespace

HBITMAP bitmapFromBmp(const std::uint8_t* data, std::size_t size)
{
    if (!data) return nullptr;
    Layout layout{};
    // The size is tested first so that the two signature bytes and the row offset at byte 10 can
    // be read.
    const bool file = size >= FileHeaderSize && data[0] == 'B' && data[1] == 'M';
    const bool read = file ? readLayout(data, size, FileHeaderSize, u32(data + 10), layout)
                           : readLayout(data, size, 0, 0, layout);
    if (!read) return nullptr;
    const bool topDown = layout.height < 0;
    const int rows = topDown ? -layout.height : layout.height;
    Object* bitmap = createBitmap(layout.width, rows, true, layout.format, layout.palette, false);
    const Surface& surface = bitmap->bitmap.surface;
    const auto stride = static_cast<std::size_t>(rowBytes(layout.width, layout.bitsPerPixel));
    for (int y = 0; y < rows; ++y) {
        // The bitmap is created top-down, so a bottom-up image is read from its last stored row:
        // with 3 rows, y 0 takes stored row 2.
        const auto stored = static_cast<std::size_t>(topDown ? y : rows - 1 - y);
        std::memcpy(surface.row(y), data + layout.pixelsAt + stored * stride, stride);
    }
    return bitmap->handle;
}

}  // namespace device::gdi

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (!resource) return nullptr;
    const auto* data =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(instance, resource)));
    // A null pointer from LockResource comes back as a null bitmap.
    return device::gdi::bitmapFromBmp(data, SizeofResource(instance, resource));
}
