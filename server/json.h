// The submissions API's JSON: one object whose members are strings.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace server {

// The members of a JSON object of string values (RFC 8259, UTF-8), or
// nothing with `problem` set. A repeated member is refused, so that no
// reader can take a different one than this.
std::optional<std::map<std::string, std::string>> parseStringObject(const std::string& text,
                                                                    std::string& problem);

}  // namespace server
