// Text codings the server reads and writes besides base64 and UTF-8
// (codings/): URL-encoded forms, and escaping for HTML.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace server {

// An application/x-www-form-urlencoded body or query: name -> value, the
// first of a repeated name kept; nothing when a %-escape is broken.
std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body);

// `text` safe between HTML tags and inside a quoted attribute.
std::string escapeHtml(const std::string& text);

}  // namespace server
