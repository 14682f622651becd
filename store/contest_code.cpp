/*
 * Turns a level and score into hexadecimal digits and back. encode packs a check byte, the level
 * and the score's four bytes, high byte first, then masks each byte and chains it to the one
 * before. decode undoes these steps in reverse order and checks the result, so a change to one
 * side must be mirrored in the other.
 */
#include "store/contest_code.h"

#include <cstring>

namespace contest {
namespace {

using CodeBytes = std::array<std::uint8_t, 6>;

// Skips byte 0, which holds the result. Level 1 with score 300 packs as 32 00 00 01 2C, whose sum
// is 95, or 5F.
std::uint8_t checkByte(const CodeBytes& bytes)
{
    unsigned sum = 0;
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        sum += bytes[k];
    }
    return static_cast<std::uint8_t>(sum % CheckModulus);
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

void encode(std::uint8_t level, std::uint32_t score, char (&text)[CodeLength + 1])
{
    // Handled apart because decode rejects a packed score of 0.
    if (score == 0) {
        std::memcpy(text, EmptyCode, CodeLength + 1);
        return;
    }
    CodeBytes bytes = {0,
                       static_cast<std::uint8_t>(level + LevelOffset),
                       static_cast<std::uint8_t>(score >> 24),
                       static_cast<std::uint8_t>(score >> 16),
                       static_cast<std::uint8_t>(score >> 8),
                       static_cast<std::uint8_t>(score)};
    bytes[0] = checkByte(bytes);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] ^= Masks[k];
    }
    // Runs forward, so each byte takes in its already chained predecessor. For level 1 and score
    // 300 the masked bytes F8 0E 91 5E D3 44 become F8 F6 67 39 EA AE.
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        bytes[k] ^= bytes[k - 1];
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        text[2 * k] = digits[bytes[k] >> 4];
        text[2 * k + 1] = digits[bytes[k] & 0x0F];
    }
    text[CodeLength] = '\0';
}

Decoded decode(const char* text)
{
    Decoded result = {Verdict::Malformed, 0, 0};
    if (text == nullptr || std::strlen(text) != CodeLength) {
        return result;
    }
    CodeBytes bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const int high = hexValue(text[2 * k]);
        const int low = hexValue(text[2 * k + 1]);
        if (high < 0 || low < 0) {
            return result;
        }
        bytes[k] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // Tested before unmasking, as EmptyCode is a fixed text and not a packed result.
    if (std::strcmp(text, EmptyCode) == 0) {
        result.verdict = Verdict::Empty;
        return result;
    }
    // Undo the chain from the end, while each byte's predecessor is still chained.
    for (std::size_t k = bytes.size() - 1; k > 0; --k) {
        bytes[k] ^= bytes[k - 1];
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] ^= Masks[k];
    }
    // A byte below LevelOffset wraps round, 0x30 giving 255, so the single test for level > 2
    // rejects both ends.
    const std::uint8_t level = static_cast<std::uint8_t>(bytes[1] - LevelOffset);
    const std::uint32_t score = static_cast<std::uint32_t>(bytes[2]) << 24 |
                                static_cast<std::uint32_t>(bytes[3]) << 16 |
                                static_cast<std::uint32_t>(bytes[4]) << 8 | bytes[5];
    if (bytes[0] != checkByte(bytes) || level > 2 || score == 0) {
        result.verdict = Verdict::BadCheck;
        return result;
    }
    result = {Verdict::Valid, level, score};
    return result;
}

}  // namespace contest
