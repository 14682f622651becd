// Bitmaps from BMP images, as the program's bitmap resources hold them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/types.h"

namespace device::gdi {

// A bitmap made from a BMP file image ("BM" header) or a packed DIB (info
// header, masks or palette, rows): 8-bit with palette, 16, 24 or 32 bits,
// uncompressed or with bit fields, rows stored either way up. Null when the
// bytes are not such an image or are cut short.
HBITMAP bitmapFromBmp(const std::uint8_t* data, std::size_t size);

}  // namespace device::gdi
