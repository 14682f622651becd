// Copies and fills of the short pixel rows a frame is made of. A dirty
// rectangle is mostly a gem or two wide, where a call to memcpy or a loop
// with its tail costs more than the bytes: a short row is a few fixed-size
// moves, the last one overlapping the one before, and the way to move a
// rectangle's rows is chosen once for all of them. Long rows go to the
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

// Rows of `bytes` each, `count` of them, their starts `toPitch` and
// `fromPitch` bytes apart; a source pitch of 0 repeats one row.
struct Rows {
    BYTE* to;
    std::ptrdiff_t toPitch;
    const BYTE* from;
    std::ptrdiff_t fromPitch;
    std::size_t bytes;
    long count;
};

template <typename MoveRow>
void eachRow(const Rows& rows, MoveRow moveRow)
{
    BYTE* to = rows.to;
    const BYTE* from = rows.from;
    for (long row = 0; row < rows.count; ++row) {
        moveRow(to, from);
        to += rows.toPitch;
        from += rows.fromPitch;
    }
}

// Chunk-byte moves over `bytes` (over 2 × Chunk, under LongRow), the last one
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

// `bytes` (Size to 2 × Size) as two moves of Size bytes, from the source
// along, or twice from one block.
template <std::size_t Size, bool Repeated>
void moveTwice(BYTE* to, const BYTE* from, std::size_t bytes)
{
    std::memcpy(to, from, Size);
    std::memcpy(to + bytes - Size, Repeated ? from : from + bytes - Size, Size);
}

// Rows shorter than LongRow; with `Repeated`, every row takes the first
// bytes of one Chunk-byte block.
template <bool Repeated>
void moveShortRows(const Rows& rows)
{
    const std::size_t bytes = rows.bytes;
    if (bytes > 2 * Chunk) {
        eachRow(rows,
                [bytes](BYTE* to, const BYTE* from) { moveInChunks<Repeated>(to, from, bytes); });
    } else if (bytes >= Chunk) {
        // A gem's row (15 pixels) among them.
        eachRow(rows, [bytes](BYTE* to, const BYTE* from) {
            moveTwice<Chunk, Repeated>(to, from, bytes);
        });
    } else if (bytes >= 8) {
        eachRow(rows,
                [bytes](BYTE* to, const BYTE* from) { moveTwice<8, Repeated>(to, from, bytes); });
    } else if (bytes >= 4) {
        eachRow(rows,
                [bytes](BYTE* to, const BYTE* from) { moveTwice<4, Repeated>(to, from, bytes); });
    } else if (bytes >= 2) {
        eachRow(rows, [](BYTE* to, const BYTE* from) { std::memcpy(to, from, 2); });
    }
}

inline void copy(const Rows& rows)
{
    if (rows.bytes >= LongRow) {
        const std::size_t bytes = rows.bytes;
        eachRow(rows, [bytes](BYTE* to, const BYTE* from) { std::memcpy(to, from, bytes); });
        return;
    }
    moveShortRows<false>(rows);
}

// Every pixel of the rows (their `from` and `fromPitch` unused) takes `colour`.
inline void fill(Rows rows, WORD colour)
{
    constexpr std::size_t BlockPixels = Chunk / sizeof(WORD);
    WORD block[BlockPixels];
    std::fill_n(block, BlockPixels, colour);
    if (rows.bytes >= LongRow) {
        const std::size_t pixels = rows.bytes / sizeof(WORD);
        eachRow(rows, [pixels, colour](BYTE* to, const BYTE*) {
            std::fill_n(reinterpret_cast<WORD*>(to), pixels, colour);
        });
        return;
    }
    rows.from = reinterpret_cast<const BYTE*>(block);
    rows.fromPitch = 0;
    moveShortRows<true>(rows);
}

}  // namespace rows
