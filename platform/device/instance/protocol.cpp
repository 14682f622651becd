/*
 * Turns requests and replies into bytes and back, so that both processes agree on the layout
 * whatever their own type sizes. Encoding appends fields to a byte vector; decoding takes them in
 * the same order through a Reader, so a change to one side needs the same change on the other. A
 * request is read in two steps, the head first, as it gives the kind and size that the body is
 * read by. Replies have a fixed size and no body length.
 */
#include "platform/device/instance/protocol.h"

#include <algorithm>

namespace device::instance {

namespace {

constexpr std::uint32_t RequestMagic = 0x4942524F;  // "ORBI"
constexpr std::uint32_t ReplyMagic = 0x5242524F;    // "ORBR"
constexpr std::uint32_t NullString = 0xFFFFFFFF;

// Appends the low `bytes` bytes of the value, lowest first: 0x0102 in 4 bytes becomes 02 01 00 00.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void putString(std::vector<std::uint8_t>& out, const std::optional<std::wstring>& text)
{
    // Null and empty stay distinct: null is the marker alone, an empty string a length of 0.
    if (!text) {
        put(out, NullString, 4);
        return;
    }
    std::size_t length = std::min(text->size(), MaxStringLength);
    put(out, length, 4);
    for (std::size_t i = 0; i < length; ++i) {
        put(out, static_cast<std::uint32_t>((*text)[i]), 4);
    }
}

// Takes little-endian fields from the front of a body, remembering whether
// one ran past its end.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : at(bytes), left(size) {}

    std::uint64_t take(int bytes)
    {
        if (left < static_cast<std::size_t>(bytes)) {
            failed = true;
            // With nothing left, each later field fails too, so a caller may take all its fields
            // and check once with whole().
            left = 0;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{at[i]} << (8 * i);
        }
        at += bytes;
        left -= static_cast<std::size_t>(bytes);
        return value;
    }

    std::optional<std::wstring> takeString()
    {
        auto length = static_cast<std::uint32_t>(take(4));
        if (length == NullString) {
            return std::nullopt;
        }
        std::wstring text;
        // Checked before the loop, so a false length cannot make the string grow past the limit.
        if (length > MaxStringLength) {
            failed = true;
            return text;
        }
        for (std::uint32_t i = 0; i < length && !failed; ++i) {
            text += static_cast<wchar_t>(static_cast<std::uint32_t>(take(4)));
        }
        return text;
    }

    // Every field was there and nothing is left over.
    bool whole() const { return !failed && left == 0; }

private:
    const std::uint8_t* at;
    std::size_t left;
    bool failed = false;
};

}  // namespace

std::vector<std::uint8_t> encodeRequest(const Request& request)
{
    std::vector<std::uint8_t> body;
    switch (request.kind) {
    case Kind::Find:
        putString(body, request.className);
        putString(body, request.title);
        break;
    case Kind::Foreground: put(body, request.window, 8); break;
    case Kind::Post:
        put(body, request.window, 8);
        put(body, request.message, 4);
        put(body, request.wParam, 8);
        put(body, static_cast<std::uint64_t>(request.lParam), 8);
        break;
    }
    // The body is built first because the head carries its length: a Post has 8 + 4 + 8 + 8 = 28
    // bytes, 40 with the head.
    std::vector<std::uint8_t> message;
    put(message, RequestMagic, 4);
    put(message, static_cast<std::uint32_t>(request.kind), 4);
    put(message, body.size(), 4);
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

// `head` must point to at least HeadSize bytes. Both outputs are set even when the result is
// false, so `kind` may then hold no valid enumerator.
bool decodeHead(const std::uint8_t* head, Kind& kind, std::size_t& bodySize)
{
    Reader reader(head, HeadSize);
    std::uint64_t magic = reader.take(4);
    std::uint64_t kindNumber = reader.take(4);
    bodySize = static_cast<std::size_t>(reader.take(4));
    kind = static_cast<Kind>(kindNumber);
    bool known = kindNumber >= static_cast<std::uint32_t>(Kind::Find) &&
                 kindNumber <= static_cast<std::uint32_t>(Kind::Post);
    return magic == RequestMagic && known && bodySize <= MaxBodySize;
}

bool decodeBody(Kind kind, const std::vector<std::uint8_t>& body, Request& request)
{
    Reader reader(body.data(), body.size());
    // Fields that this kind does not carry are left at their defaults, not at what the caller had
    // in them.
    request = Request{};
    request.kind = kind;
    switch (kind) {
    case Kind::Find:
        request.className = reader.takeString();
        request.title = reader.takeString();
        break;
    case Kind::Foreground: request.window = reader.take(8); break;
    case Kind::Post:
        request.window = reader.take(8);
        request.message = static_cast<UINT>(reader.take(4));
        request.wParam = static_cast<WPARAM>(reader.take(8));
        request.lParam = static_cast<LPARAM>(reader.take(8));
        break;
    }
    return reader.whole();
}

std::vector<std::uint8_t> encodeReply(const Reply& reply)
{
    std::vector<std::uint8_t> bytes;
    put(bytes, ReplyMagic, 4);
    put(bytes, static_cast<std::uint32_t>(reply.answer), 4);
    put(bytes, reply.window, 8);
    return bytes;
}

// `bytes` must hold ReplySize bytes, which ask() checks first. `reply` is overwritten even on
// failure.
bool decodeReply(const std::uint8_t* bytes, Reply& reply)
{
    Reader reader(bytes, ReplySize);
    std::uint64_t magic = reader.take(4);
    std::uint64_t answer = reader.take(4);
    reply.window = reader.take(8);
    reply.answer = static_cast<Answer>(answer);
    return magic == ReplyMagic && answer <= static_cast<std::uint32_t>(Answer::Away);
}

}  // namespace device::instance
