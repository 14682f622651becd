// UTF-8 text as characters and back: the hosts' input (script lines, typed
// text), the contest's names and requests, the store's names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace codings {

// The characters of the whole text; nothing when it is not well-formed UTF-8
// (a stray continuation byte, a truncated sequence, an overlong form, a
// surrogate or a value past U+10FFFF).
inline std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string characters;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        char32_t value = lead;
        char32_t smallest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07U, smallest = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0FU, smallest = 0x800;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2, value = lead & 0x1FU, smallest = 0x80;
        } else if (lead >= 0x80) {
            return std::nullopt;
        }
        if (text.size() - at < length) {
            return std::nullopt;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0U) != 0x80U) {
                return std::nullopt;
            }
            value = (value << 6) | (next & 0x3FU);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return std::nullopt;
        }
        characters.push_back(value);
        at += length;
    }
    return characters;
}

// Code points up to U+10FFFF as UTF-8.
inline std::string encodeUtf8(std::u32string_view characters)
{
    std::string bytes;
    for (const char32_t c : characters) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

}  // namespace codings
