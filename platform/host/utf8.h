// UTF-8 text from the hosts' input (script lines, typed text) as characters.
#pragma once

#include <string>
#include <string_view>

namespace device {

// Decodes the whole text; false when it is not well-formed UTF-8 (a stray
// continuation byte, a truncated sequence, an overlong form, a surrogate or
// a value past U+10FFFF), with `characters` then unspecified.
inline bool decodeUtf8(std::string_view text, std::u32string& characters)
{
    characters.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int length = 1;
        char32_t value = lead;
        char32_t smallest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07u;
            smallest = 0x10000;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 0;
            value = lead & 0x0Fu;
            smallest = 0x800;
        } else if (lead >= 0xC0) {
            length = 2;
            value = lead & 0x1Fu;
            smallest = 0x80;
        } else if (lead >= 0x80) {
            length = 0;
        }
        if (length == 0 || text.size() - at < static_cast<std::size_t>(length)) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            value = (value << 6) | (next & 0x3Fu);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        characters.push_back(value);
        at += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace device
