/*
 * Builds the pictures the GDI tests work on, either as live 16-bit DIB sections or as BMP files in
 * memory. makeDib creates a section, selects it into its own memory DC and records the stride with
 * which the pixel accessors address its memory directly. Copies of a Dib share the same handles
 * and pixels. bmp24 and bmp8 both let headers() size and zero the whole buffer, then ask a
 * callback for each pixel and write it into the rows behind the headers.
 */
#include "tests/platform/gdi/gdi_support.h"

#include <cstring>

namespace gdi_test {
namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Stores the lowest byte first, as BMP files do: 40 becomes 28 00 00 00 in hex. The buffer must
// already reach to at + 4.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// File header, info header and palette; the rows follow.
std::vector<std::uint8_t> headers(int width, int height, int bits,
                                  const std::vector<Colour>& palette, std::size_t rowBytes)
{
    const std::size_t offset = 14 + 40 + 4 * palette.size();
    // Zero filling settles the fields not written below, such as the compression, along with the
    // fourth byte of each palette entry and the row padding.
    std::vector<std::uint8_t> out(offset + rowBytes * static_cast<std::size_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(out.size()));
    put32(out, 10, static_cast<std::uint32_t>(offset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<std::uint32_t>(width));
    put32(out, 22, static_cast<std::uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, static_cast<std::uint16_t>(bits));
    put32(out, 46, static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        out[54 + 4 * i] = palette[i].b;
        out[55 + 4 * i] = palette[i].g;
        out[56 + 4 * i] = palette[i].r;
    }
    return out;
}

}  // namespace

std::uint16_t Dib::at(int x, int y) const
{
    std::uint16_t value;
    // memcpy reads the two bytes without alignment or aliasing demands. The coordinates are not
    // checked, so they must lie inside the bitmap.
    std::memcpy(&value, bits + y * stride + 2 * x, 2);
    return value;
}

void Dib::set(int x, int y, std::uint16_t value) const
{
    std::memcpy(bits + y * stride + 2 * x, &value, 2);
}

void Dib::fill(std::uint16_t value) const
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) set(x, y, value);
}

Dib makeDib(int width, int height, DWORD greenMask)
{
    // The negative height puts row 0 first in memory, which at() and set() assume.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {{40, width, -height, 1, 16, BI_BITFIELDS, 0, 2816, 2816, 0, 0},
              {0xF800, greenMask, 0x001F}};
    void* bits = nullptr;
    Dib dib{};
    dib.bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS, &bits, nullptr, 0);
    dib.bits = static_cast<std::uint8_t*>(bits);
    dib.width = width;
    dib.height = height;
    // This must equal the stride of the section itself, or pixel access drifts further off with
    // each row.
    dib.stride = ((16 * width + 31) >> 3) & ~3;
    dib.dc = CreateCompatibleDC(nullptr);
    SelectObject(dib.dc, dib.bitmap);
    return dib;
}

std::vector<std::uint8_t> bmp24(int width, int height, const std::function<Colour(int, int)>& pixel)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out = headers(width, height, 24, {}, rowBytes);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the picture goes last: in a 3 by 3 image it starts at 54 + 2 * 12 = 78.
        std::uint8_t* row = out.data() + 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const Colour c = pixel(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return out;
}

std::vector<std::uint8_t> bmp8(int width, int height, const std::vector<Colour>& palette,
                               const std::function<std::uint8_t(int, int)>& index)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out = headers(width, height, 8, palette, rowBytes);
    const std::size_t offset = 54 + 4 * palette.size();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row =
            out.data() + offset + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) row[x] = index(x, y);
    }
    return out;
}

}  // namespace gdi_test
