/*
 * Picks the largest usable picture out of a run of BMP file images and turns it into top-down RGBA
 * pixels. decodeIconGroup walks the images by the size in each file header and hands each to
 * decodeBmp, which checks the headers against the bytes available before it reads a pixel. An
 * image of an unsupported format is skipped, while a broken file header ends the walk and keeps
 * the best image so far.
 */
#include "platform/device/core/icon_image.h"

#include <cstdlib>
#include <utility>

namespace device {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::int64_t LargestIcon = 1024;

// Little-endian, put together byte by byte, so the data needs no alignment: bytes 28 00 give
// 0x0028, or 40.
std::uint32_t read16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

std::uint32_t read32(const std::uint8_t* p) { return read16(p) | (read16(p + 2) << 16); }

// One BMP file image of `size` bytes; false unless it is a 32-bit BI_RGB image.
bool decodeBmp(const std::uint8_t* file, std::size_t size, IconImage& image)
{
    if (size < FileHeaderSize + InfoHeaderSize) {
        return false;
    }
    const std::uint8_t* info = file + FileHeaderSize;
    const std::uint32_t pixelOffset = read32(file + 10);
    // Sign-extended into 64 bits, so that llabs below cannot overflow even for the lowest 32-bit
    // height.
    const std::int64_t width = static_cast<std::int32_t>(read32(info + 4));
    const std::int64_t height = static_cast<std::int32_t>(read32(info + 8));
    const std::int64_t rows = std::llabs(height);
    // The side limits keep width * rows * 4 at 4,194,304 or less. The offset is compared with size
    // before the subtraction, which would otherwise wrap round to a huge unsigned value.
    if (read32(info) < InfoHeaderSize || read16(info + 14) != 32 || read32(info + 16) != BiRgb ||
        width <= 0 || width > LargestIcon || rows == 0 || rows > LargestIcon ||
        pixelOffset > size || static_cast<std::uint64_t>(width * rows * 4) > size - pixelOffset) {
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(rows);
    image.rgba.assign(static_cast<std::size_t>(width * rows), 0);
    for (std::int64_t y = 0; y < rows; ++y) {
        // Positive heights store the bottom row first.
        const std::int64_t storedRow = height > 0 ? rows - 1 - y : y;
        // Rows of 32-bit pixels need no padding, so the stride is exactly width * 4. With a height
        // of 32, output row 0 comes from stored row 31.
        const std::uint8_t* p = file + pixelOffset + storedRow * width * 4;
        for (std::int64_t x = 0; x < width; ++x, p += 4) {
            // Stored bytes 10 20 30 FF (blue, green, red, alpha) become 0x302010FF.
            image.rgba[static_cast<std::size_t>(y * width + x)] = (std::uint32_t{p[2]} << 24) |
                                                                  (std::uint32_t{p[1]} << 16) |
                                                                  (std::uint32_t{p[0]} << 8) | p[3];
        }
    }
    return true;
}

}  // namespace

bool decodeIconGroup(const std::uint8_t* data, std::size_t size, IconImage& image)
{
    image = IconImage{};
    bool found = false;
    std::size_t offset = 0;
    while (data != nullptr && size - offset >= FileHeaderSize) {
        const std::uint8_t* file = data + offset;
        const std::uint32_t fileSize = read32(file + 2);
        // A size of at least the file header makes every step move forward, and one within the
        // remaining bytes keeps size - offset from wrapping.
        if (file[0] != 'B' || file[1] != 'M' || fileSize < FileHeaderSize ||
            fileSize > size - offset) {
            break;
        }
        IconImage candidate;
        // The comparison is strict, so the first of several equally large images wins; the empty
        // starting image has area 0 and loses to any decoded one.
        if (decodeBmp(file, fileSize, candidate) &&
            candidate.width * candidate.height > image.width * image.height) {
            image = std::move(candidate);
            found = true;
        }
        offset += fileSize;
    }
    return found;
}

}  // namespace device
