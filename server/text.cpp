/*
 * Decodes URL-encoded form text into a map and escapes text for HTML. decodeForm cuts the body at
 * each '&' and each piece at its first '=', and only then passes name and value to decodePercent,
 * so an encoded %26 or %3D stays data and never splits a field. One broken escape makes the whole
 * form come back as nothing.
 */
#include "server/text.h"

#include <array>
#include <cstdint>

namespace server {
namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

std::optional<std::string> decodePercent(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            plain += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" passes and gives 4 << 4 | 1 = 0x41, 'A'.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            plain += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            plain += c;
        }
    }
    return plain;
}

}  // namespace

std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body)
{
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // `<=` lets an empty last piece through, which is skipped; start then becomes size + 1 and
    // ends the loop. An empty body gives an empty map.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const auto name = decodePercent(pair.substr(0, equals));
            // A piece without '=' is a name with an empty value; "a=b=c" gives "a" the value
            // "b=c".
            const auto value =
                decodePercent(equals == std::string::npos ? "" : pair.substr(equals + 1));
            if (!name || !value) {
                return std::nullopt;
            }
            fields.emplace(*name, *value);
        }
        start = end + 1;
    }
    return fields;
}

std::string escapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace server
