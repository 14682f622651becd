#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/rows.h"

namespace {

constexpr WORD Untouched = 0xEEEE;
constexpr std::size_t Margin = 24;         // pixels checked around each row
constexpr std::size_t LongestPixels = 80;  // past rows::LongRow
constexpr long RowCount = 3;

// A buffer of RowCount rows of `pixels`, each inside a margin, the first
// row starting at an odd or even pixel.
struct Target {
    Target(std::size_t rowPixels, std::size_t first)
        : pixels(rowPixels), start(Margin + first), pitch(2 * Margin + first + rowPixels),
          buffer(pitch * RowCount, Untouched)
    {
    }
    rows::Rows rowsFrom(const WORD* from, std::size_t fromPitch)
    {
        return {reinterpret_cast<BYTE*>(&buffer[start]),
                static_cast<std::ptrdiff_t>(pitch * sizeof(WORD)),
                reinterpret_cast<const BYTE*>(from),
                static_cast<std::ptrdiff_t>(fromPitch * sizeof(WORD)),
                pixels * sizeof(WORD),
                RowCount};
    }
    // Checks every pixel: `inside(row, column)` within the rows, Untouched around them.
    template <typename Inside>
    void expect(Inside inside) const
    {
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::size_t row = i / pitch;
            const std::size_t column = i % pitch;
            const bool within = column >= start && column < start + pixels;
            ASSERT_EQ(buffer[i], within ? inside(row, column - start) : Untouched)
                << pixels << " pixels, row " << row << ", column " << column;
        }
    }

    std::size_t pixels;
    std::size_t start;
    std::size_t pitch;
    std::vector<WORD> buffer;
};

// Every row length from nothing to past the library's threshold, at an odd
// and an even start: exactly the rows' pixels change, each to its source.
TEST(Rows, CopyWritesExactlyTheRowsAtEveryLength)
{
    for (std::size_t pixels = 0; pixels <= LongestPixels; ++pixels) {
        for (std::size_t first : {0, 1}) {
            const std::size_t sourcePitch = pixels + 5;
            std::vector<WORD> source(sourcePitch * RowCount);
            for (std::size_t i = 0; i < source.size(); ++i) {
                source[i] = static_cast<WORD>(0x1000 + i);
            }
            Target target(pixels, first);
            rows::copy(target.rowsFrom(source.data(), sourcePitch));
            target.expect([&](std::size_t row, std::size_t column) {
                return source[row * sourcePitch + column];
            });
        }
    }
}

TEST(Rows, FillWritesExactlyTheRowsAtEveryLength)
{
    for (std::size_t pixels = 0; pixels <= LongestPixels; ++pixels) {
        for (std::size_t first : {0, 1}) {
            Target target(pixels, first);
            rows::fill(target.rowsFrom(nullptr, 0), 0x1234);
            target.expect([](std::size_t, std::size_t) { return WORD{0x1234}; });
        }
    }
}

}  // namespace
