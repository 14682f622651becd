#include "server/json.h"

#include <cstdint>

#include "codings/utf8.h"
#include "server/text.h"

namespace server {
namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool take(char c)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        skipSpace();
        return at_ == text_.size();
    }
    std::optional<std::string> string()
    {
        if (!take('"')) {
            return std::nullopt;
        }
        std::u32string points;
        while (at_ < text_.size()) {
            const auto byte = static_cast<std::uint8_t>(text_[at_]);
            if (byte == '"') {
                ++at_;
                return codings::encodeUtf8(points);
            }
            if (byte < 0x20) {
                return std::nullopt;
            }
            if (byte == '\\') {
                if (!escape(points)) {
                    return std::nullopt;
                }
                continue;
            }
            // A run of plain bytes, checked as UTF-8 as a whole.
            const std::size_t start = at_;
            while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\' &&
                   static_cast<std::uint8_t>(text_[at_]) >= 0x20) {
                ++at_;
            }
            const auto run =
                codings::decodeUtf8(std::string_view(text_).substr(start, at_ - start));
            if (!run) {
                return std::nullopt;
            }
            points += *run;
        }
        return std::nullopt;
    }

private:
    std::optional<char32_t> hexQuad()
    {
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const char digit = text_[at_++];
            int nibble = -1;
            if (digit >= '0' && digit <= '9') nibble = digit - '0';
            if (digit >= 'a' && digit <= 'f') nibble = digit - 'a' + 10;
            if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
            if (nibble < 0) {
                return std::nullopt;
            }
            value = value << 4 | static_cast<char32_t>(nibble);
        }
        return value;
    }

    bool escape(std::u32string& points)
    {
        ++at_;  // the backslash
        if (at_ >= text_.size()) {
            return false;
        }
        const char kind = text_[at_++];
        switch (kind) {
        case '"': points += U'"'; return true;
        case '\\': points += U'\\'; return true;
        case '/': points += U'/'; return true;
        case 'b': points += U'\b'; return true;
        case 'f': points += U'\f'; return true;
        case 'n': points += U'\n'; return true;
        case 'r': points += U'\r'; return true;
        case 't': points += U'\t'; return true;
        case 'u': break;
        default: return false;
        }
        const auto first = hexQuad();
        if (!first || (*first >= 0xDC00 && *first <= 0xDFFF)) {
            return false;
        }
        if (*first < 0xD800 || *first > 0xDBFF) {
            points += *first;
            return true;
        }
        // A high surrogate must be followed by an escaped low one.
        if (text_.compare(at_, 2, "\\u") != 0) {
            return false;
        }
        at_ += 2;
        const auto second = hexQuad();
        if (!second || *second < 0xDC00 || *second > 0xDFFF) {
            return false;
        }
        points += static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
        return true;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseStringObject(const std::string& text,
                                                                    std::string& problem)
{
    Reader reader(text);
    std::map<std::string, std::string> members;
    problem = "the body is not a JSON object of strings";
    if (!reader.take('{')) {
        return std::nullopt;
    }
    if (!reader.take('}')) {
        do {
            auto name = reader.string();
            if (!name || !reader.take(':')) {
                return std::nullopt;
            }
            auto value = reader.string();
            if (!value) {
                return std::nullopt;
            }
            if (!members.emplace(std::move(*name), std::move(*value)).second) {
                problem = "a member of the JSON object is repeated";
                return std::nullopt;
            }
        } while (reader.take(','));
        if (!reader.take('}')) {
            return std::nullopt;
        }
    }
    if (!reader.atEnd()) {
        return std::nullopt;
    }
    problem.clear();
    return members;
}

}  // namespace server
