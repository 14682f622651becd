/*
 * Holds small pictures as rows of characters, one per pixel, and draws them by translating the
 * characters into 16-bit pixels. drawPicture fills a temporary DIB section from the rows, copies
 * it to the target and frees it again, so no bitmap is kept between calls. pictureSize reads the
 * same rows, which lets callers lay out a picture before drawing it.
 */
#include "platform/device/shell/pictures.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/shell/look.h"

namespace device::shell {

namespace {

// Rows of the pictures: '.' background, 'X' black, 'W' white, 'B' the title
// blue, 'G' shadow grey.
using Art = std::vector<std::string>;

// The rows of one picture must be equally long: pictureSize takes the width from the first, and a
// longer row would be written past its place in the bitmap.
const Art radioOff = {
    "....XXXX....", "..XX....XX..", ".X........X.", ".X........X.", "X..........X", "X..........X",
    "X..........X", "X..........X", ".X........X.", ".X........X.", "..XX....XX..", "....XXXX....",
};
const Art radioOn = {
    "....XXXX....", "..XX....XX..", ".X........X.", ".X..XXXX..X.", "X..XXXXXX..X", "X..XXXXXX..X",
    "X..XXXXXX..X", "X..XXXXXX..X", ".X..XXXX..X.", ".X........X.", "..XX....XX..", "....XXXX....",
};
const Art checkOff = {
    "XXXXXXXXXXXXX", "X...........X", "X...........X", "X...........X", "X...........X",
    "X...........X", "X...........X", "X...........X", "X...........X", "X...........X",
    "X...........X", "X...........X", "XXXXXXXXXXXXX",
};
const Art checkOn = {
    "XXXXXXXXXXXXX", "X...........X", "X...........X", "X.........X.X", "X........XX.X",
    "X.X.....XXX.X", "X.XX...XXX..X", "X.XXX.XXX...X", "X..XXXXX....X", "X...XXX.....X",
    "X....X......X", "X...........X", "XXXXXXXXXXXXX",
};
const Art arrowUp = {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"};
const Art arrowDown = {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};

// A blue disc with a white "i": its dot, its stem and the stem's serifs.
Art informationArt()
{
    constexpr int Size = 24;
    Art art(Size, std::string(Size, '.'));
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // The centre lies between pixels 11 and 12, which makes the 24-pixel disc symmetric.
            double dx = x - 11.5;
            double dy = y - 11.5;
            double distance = dx * dx + dy * dy;
            if (distance <= 11.6 * 11.6) {
                // Squared distances save the square root. In row 11, x = 0 gives 132.25 + 0.25 =
                // 132.5, between 112.36 and 134.56, so it is black rim; x = 1 gives 110.5 and is
                // blue.
                art[y][x] = distance >= 10.6 * 10.6 ? 'X' : 'B';
            }
        }
    }
    // Right and bottom are exclusive: the dot from (10, 4) to (14, 8) is 4 by 4 pixels.
    auto white = [&art](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                art[y][x] = 'W';
            }
        }
    };
    white(10, 4, 14, 8);
    white(9, 10, 14, 12);
    white(10, 12, 14, 18);
    white(8, 18, 16, 20);
    return art;
}

const Art& artOf(Picture picture)
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const Art information = informationArt();
    switch (picture) {
    case Picture::RadioOff: return radioOff;
    case Picture::RadioOn: return radioOn;
    case Picture::CheckOff: return checkOff;
    case Picture::CheckOn: return checkOn;
    case Picture::ArrowUp: return arrowUp;
    case Picture::ArrowDown: return arrowDown;
    case Picture::Information: return information;
    }
    return radioOff;
}

// The 16-bit pixel layout of the shell's DIB sections, the same as the game's.
constexpr DWORD RedMask = 0xF800;
// Green has five bits, 6 to 10; bit 5 belongs to no mask, and pixelOf leaves it zero.
constexpr DWORD GreenMask = 0x07C0;
constexpr DWORD BlueMask = 0x001F;

std::uint16_t pixelOf(COLORREF colour)
{
    // Drops the low three bits of each channel: RGB(255, 128, 8) becomes 31, 16 and 1, packed as
    // 0xFC01.
    return static_cast<std::uint16_t>(((GetRValue(colour) >> 3) << 11) |
                                      ((GetGValue(colour) >> 3) << 6) | (GetBValue(colour) >> 3));
}

COLORREF colourOf(char code, COLORREF background)
{
    switch (code) {
    case 'X': return Black;
    case 'W': return White;
    case 'B': return Title;
    case 'G': return Shadow;
    default: return background;
    }
}

// BI_BITFIELDS expects three masks straight after the header, while BITMAPINFO has room for a
// single colour entry.
struct MaskedInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

}  // namespace

SIZE pictureSize(Picture picture)
{
    const Art& art = artOf(picture);
    return SIZE{static_cast<LONG>(art.front().size()), static_cast<LONG>(art.size())};
}

void drawPicture(HDC dc, Picture picture, int x, int y, COLORREF background)
{
    const Art& art = artOf(picture);
    SIZE size = pictureSize(picture);
    MaskedInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = size.cx;
    // A negative height makes the bitmap top-down, so the first row of characters is the first row
    // in memory.
    info.header.biHeight = -size.cy;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = RedMask;
    info.masks[1] = GreenMask;
    info.masks[2] = BlueMask;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        return;
    }
    // Rows are padded to a multiple of four bytes.
    const std::size_t stride = (static_cast<std::size_t>(size.cx) * 2 + 3) / 4 * 4;
    auto* row = static_cast<std::uint8_t*>(bits);
    for (const std::string& line : art) {
        auto* pixels = reinterpret_cast<std::uint16_t*>(row);
        for (std::size_t i = 0; i < line.size(); ++i) {
            pixels[i] = pixelOf(colourOf(line[i], background));
        }
        // Moves by the padded length: a 7-pixel arrow row holds 14 bytes, but the next row starts
        // at byte 16.
        row += stride;
    }

    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory DC before DeleteObject can free it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

}  // namespace device::shell
