// The API's JSON, read and written with nlohmann-json.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace server {

// The members of a JSON object of string values (RFC 8259, UTF-8), or
// nothing with `problem` set. A repeated member is refused, so that no
// reader can take a different one than this.
std::optional<std::map<std::string, std::string>> parseStringObject(const std::string& text,
                                                                    std::string& problem);

// `value` as compact JSON and a newline, members in the order given. The
// markup characters are escaped too, so that an answer stays inert should
// a browser ever read it as HTML; text that is not UTF-8 is replaced.
std::string writeJson(const nlohmann::ordered_json& value);

// A log's line: `kind`, a space, `fields` as compact JSON and a newline;
// text that is not UTF-8 (a client's bytes) is replaced.
std::string logLine(const char* kind, const nlohmann::ordered_json& fields);

}  // namespace server
