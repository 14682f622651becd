// What a second process on a store asks its owner, one message of the
// system's channel each. Every message is a 12-byte head (magic, kind, body length; little-endian)
// and a body. Strings travel as UTF-32 code units, a length of 0xFFFFFFFF
// standing for a null pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/types.h"

namespace device::instance {

enum class Kind : std::uint32_t {
    Find = 1,        // class and title; answered by a Reply
    Foreground = 2,  // window
    Post = 3,        // window, message, wParam, lParam
};

struct Request {
    Kind kind = Kind::Find;
    std::optional<std::wstring> className;
    std::optional<std::wstring> title;
    std::uint64_t window = 0;  // a window of the owner, as a number
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

enum class Answer : std::uint32_t {
    None = 0,   // the owner has no such window
    Found = 1,  // `window` is it
    Away = 2,   // the owner shows no main window: it is starting or closing
};

struct Reply {
    Answer answer = Answer::None;
    std::uint64_t window = 0;
};

constexpr std::size_t HeadSize = 12;
constexpr std::size_t ReplySize = 16;
constexpr std::size_t MaxStringLength = 256;
constexpr std::size_t MaxBodySize = 8 + 2 * 4 * MaxStringLength;  // a find, the largest

std::vector<std::uint8_t> encodeRequest(const Request& request);
// Reads a head: the request's kind and its body's size; false when it is
// not one of ours.
bool decodeHead(const std::uint8_t* head, Kind& kind, std::size_t& bodySize);
// Reads a body of that kind; false when it does not fit the kind exactly.
bool decodeBody(Kind kind, const std::vector<std::uint8_t>& body, Request& request);

std::vector<std::uint8_t> encodeReply(const Reply& reply);
bool decodeReply(const std::uint8_t* bytes, Reply& reply);

}  // namespace device::instance
