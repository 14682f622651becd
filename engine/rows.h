// Copies and fills of the short pixel rows a frame is made of. A dirty
// rectangle is mostly a gem or two wide, where a call to memcpy or a loop
// with its tail costs more than the bytes: a short row is a few fixed-size
// moves, the last one overlapping the one before. Long rows go to the
// library, which is the faster there. Sizes are whole pixels (an even
// number of bytes); source and destination never overlap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/api/types.h"

namespace rows {

constexpr std::size_t Chunk = 16;
constexpr std::size_t LongRow = 128;  // bytes from which the library copies

// Chunk-byte moves over `bytes` (Chunk to LongRow), the last one
// overlapping; the source goes along with the destination, or is one block
// of Chunk bytes repeated.
template <bool Repeated>
void moveInChunks(BYTE* to, const BYTE* from, std::size_t bytes)
{
    const auto source = [from](std::size_t at) { return Repeated ? from : from + at; };
    for (std::size_t at = 0; at + Chunk < bytes; at += Chunk) {
        std::memcpy(to + at, source(at), Chunk);
    }
    std::memcpy(to + bytes - Chunk, source(bytes - Chunk), Chunk);
}

// `bytes` (Size to 2 × Size) as two moves of Size bytes.
template <std::size_t Size>
void copyTwice(BYTE* to, const BYTE* from, std::size_t bytes)
{
    std::memcpy(to, from, Size);
    std::memcpy(to + bytes - Size, from + bytes - Size, Size);
}

inline void copy(void* destination, const void* source, std::size_t bytes)
{
    auto* to = static_cast<BYTE*>(destination);
    const auto* from = static_cast<const BYTE*>(source);
    if (bytes >= LongRow) {
        std::memcpy(to, from, bytes);
    } else if (bytes >= Chunk) {
        moveInChunks<false>(to, from, bytes);
    } else if (bytes >= 8) {
        copyTwice<8>(to, from, bytes);
    } else if (bytes >= 4) {
        copyTwice<4>(to, from, bytes);
    } else if (bytes >= 2) {
        std::memcpy(to, from, 2);
    }
}

// A row of `count` pixels of one colour, copied from a block of Chunk bytes
// of that colour.
class Filler {
public:
    explicit Filler(WORD colour) { std::fill_n(block, BlockPixels, colour); }

    void fill(WORD* row, std::size_t count) const
    {
        const std::size_t bytes = count * sizeof(WORD);
        if (bytes >= LongRow) {
            std::fill_n(row, count, block[0]);
            return;
        }
        auto* to = reinterpret_cast<BYTE*>(row);
        const auto* from = reinterpret_cast<const BYTE*>(block);
        if (bytes >= Chunk) {
            moveInChunks<true>(to, from, bytes);
        } else {
            copy(to, from, bytes);
        }
    }

private:
    static constexpr std::size_t BlockPixels = Chunk / sizeof(WORD);
    WORD block[BlockPixels];
};

}  // namespace rows
