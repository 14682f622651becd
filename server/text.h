// Text codings the server reads and writes: base64, UTF-8 names, URL-encoded
// forms, and escaping for HTML.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace server {

// Standard base64 (RFC 4648, with padding; whitespace is not allowed).
std::string encodeBase64(const std::string& bytes);
std::optional<std::string> decodeBase64(const std::string& text);

// The code points of `text`, or nothing when it is not well-formed UTF-8
// (overlong forms, surrogates and values past U+10FFFF are refused).
std::optional<std::u32string> decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);

// An application/x-www-form-urlencoded body or query: name -> value, the
// first of a repeated name kept; nothing when a %-escape is broken.
std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body);

// `text` safe between HTML tags and inside a quoted attribute.
std::string escapeHtml(const std::string& text);

}  // namespace server
