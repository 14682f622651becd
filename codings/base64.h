// Base64 (RFC 4648): the contest's replays in standard base64 with padding,
// a replay in the page's address in base64url without it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codings {

enum class Base64 {
    Standard,  // '+' and '/', padded with '=' to whole groups of four
    Url,       // '-' and '_', the padding left off or kept
};

inline std::string encodeBase64(std::string_view bytes)
{
    constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < count ? static_cast<std::uint8_t>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= count ? Digits[group >> (18 - 6 * k) & 0x3F] : '=';
        }
    }
    return text;
}

namespace base64_detail {

inline int digitValue(char digit)
{
    if (digit >= 'A' && digit <= 'Z') return digit - 'A';
    if (digit >= 'a' && digit <= 'z') return digit - 'a' + 26;
    if (digit >= '0' && digit <= '9') return digit - '0' + 52;
    if (digit == '+') return 62;
    if (digit == '/') return 63;
    return -1;
}

// The text in the standard form: the url digits swapped, the padding added.
inline std::optional<std::string> standardForm(std::string_view text)
{
    std::string standard(text);
    for (char& c : standard) {
        if (c == '+' || c == '/') {
            return std::nullopt;
        }
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    if (standard.find('=') == std::string::npos) {
        standard.append((4 - standard.size() % 4) % 4, '=');
    }
    return standard;
}

}  // namespace base64_detail

// The bytes; nothing for any other spelling (a wrong digit, whitespace, a
// wrong padding, bits set past the last byte).
inline std::optional<std::string> decodeBase64(std::string_view text,
                                               Base64 form = Base64::Standard)
{
    std::optional<std::string> standard;
    if (form == Base64::Url) {
        standard = base64_detail::standardForm(text);
        if (!standard) {
            return std::nullopt;
        }
        text = *standard;
    }
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char digit = text[i + k];
            if (digit == '=' && last && k >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = base64_detail::digitValue(digit);
            if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        for (std::size_t k = 0; k < 3 - padding; ++k) {
            bytes += static_cast<char>(group >> (16 - 8 * k) & 0xFF);
        }
        // Bits of a padded group past its last byte must be zero (one spelling per value).
        if (padding > 0 && (group & ((1U << (8 * padding)) - 1)) != 0) {
            return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace codings
