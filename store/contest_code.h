// The contest code: twelve upper-case hexadecimal digits that carry a level
// and its best score with a check byte. The constants are shared with the
// contest's organiser, whose decoder is decodeContestCode (tools/contest).
#pragma once

#include <array>
#include <cstdint>

namespace contest {

constexpr std::uint8_t LevelOffset = 0x31;
constexpr unsigned CheckModulus = 251;
constexpr std::array<std::uint8_t, 6> Masks = {0xA7, 0x3C, 0x91, 0x5E, 0xD2, 0x68};

constexpr int CodeLength = 12;
// The code of a table without a result.
constexpr const char* EmptyCode = "000000000000";

// Writes the code of `score` at `level` (0..2) and a terminator into `text`.
// A score of 0 gives EmptyCode.
void encode(std::uint8_t level, std::uint32_t score, char (&text)[CodeLength + 1]);

enum class Verdict {
    Valid,      // level and score decoded, check byte correct
    Empty,      // EmptyCode: the table had no result
    Malformed,  // not twelve hexadecimal digits
    BadCheck,   // the check byte or the level byte is wrong
};

struct Decoded {
    Verdict verdict;
    std::uint8_t level;
    std::uint32_t score;
};

// Accepts upper- or lower-case digits.
Decoded decode(const char* text);

}  // namespace contest
