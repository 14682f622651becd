#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/rows.h"

namespace {

constexpr std::size_t Guard = 24;        // bytes checked on each side of a row
constexpr std::size_t LongestPixels = 80;  // past rows::LongRow

// Every row length from nothing to past the library's threshold, at an odd
// and an even start: exactly the row's bytes change, each to its source.
TEST(Rows, CopyWritesExactlyTheRowAtEveryLength)
{
    for (std::size_t pixels = 0; pixels <= LongestPixels; ++pixels) {
        for (std::size_t start : {0, 1}) {
            std::vector<WORD> source(pixels + 1);
            for (std::size_t i = 0; i < source.size(); ++i) {
                source[i] = static_cast<WORD>(0x1000 + i);
            }
            std::vector<WORD> row(Guard + start + pixels + Guard, 0xEEEE);
            rows::copy(&row[Guard + start], source.data(), pixels * sizeof(WORD));
            for (std::size_t i = 0; i < row.size(); ++i) {
                const bool inside = i >= Guard + start && i < Guard + start + pixels;
                const WORD expected = inside ? source[i - Guard - start] : WORD{0xEEEE};
                ASSERT_EQ(row[i], expected) << pixels << " pixels, at " << i;
            }
        }
    }
}

TEST(Rows, FillWritesExactlyTheRowAtEveryLength)
{
    const rows::Filler filler(0x1234);
    for (std::size_t pixels = 0; pixels <= LongestPixels; ++pixels) {
        for (std::size_t start : {0, 1}) {
            std::vector<WORD> row(Guard + start + pixels + Guard, 0xEEEE);
            filler.fill(&row[Guard + start], pixels);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const bool inside = i >= Guard + start && i < Guard + start + pixels;
                ASSERT_EQ(row[i], inside ? 0x1234 : 0xEEEE) << pixels << " pixels, at " << i;
            }
        }
    }
}

}  // namespace
