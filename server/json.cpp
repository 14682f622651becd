/*
 * Reads request bodies and writes answers and log lines as JSON. Reading goes through a SAX
 * handler instead of a parsed tree, so that a repeated member is seen before it could replace the
 * first, and the parse ends at the first value that is not a string. Both writers replace bytes
 * that are not UTF-8, where the library's default would throw.
 */
#include "server/json.h"

namespace server {
namespace {

// Takes a top-level object of strings and nothing else; any other value
// ends the parse.
class StringObjectReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::map<std::string, std::string> members;
    bool repeated = false;

    // The depth before this brace decides: 0 for the outermost object, which is let in, and 1 for
    // an object inside it, which ends the parse.
    bool start_object(std::size_t /*elements*/) override { return depth_++ == 0; }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool key(string_t& name) override
    {
        // emplace leaves an existing member as it was and reports added as false, which ends the
        // parse; repeated then tells the caller why.
        const auto [at, added] = members.emplace(name, std::string());
        repeated = !added;
        current_ = at;
        return added;
    }
    bool string(string_t& value) override
    {
        // A bare string as the whole text comes here at depth 0, before any key has set current_,
        // so it must be turned away before the iterator is used.
        if (depth_ != 1) {
            return false;
        }
        current_->second = std::move(value);
        return true;
    }
    bool null() override { return false; }
    bool boolean(bool /*value*/) override { return false; }
    bool number_integer(number_integer_t /*value*/) override { return false; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return false; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return false; }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_array(std::size_t /*elements*/) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) override
    {
        return false;
    }

private:
    int depth_ = 0;
    std::map<std::string, std::string>::iterator current_;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseStringObject(const std::string& text,
                                                                    std::string& problem)
{
    problem = "the body is not a JSON object of strings";
    // The library would skip a byte order mark, which RFC 8259 forbids a sender.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        return std::nullopt;
    }
    StringObjectReader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        if (reader.repeated) {
            problem = "a member of the JSON object is repeated";
        }
        return std::nullopt;
    }
    problem.clear();
    return std::move(reader.members);
}

std::string writeJson(const nlohmann::ordered_json& value)
{
    const std::string json = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(json.size() + 1);
    // Outside strings JSON has none of these characters: each is inside one.
    for (const char c : json) {
        switch (c) {
        case '<': escaped += "\\u003c"; break;
        case '>': escaped += "\\u003e"; break;
        case '&': escaped += "\\u0026"; break;
        default: escaped += c;
        }
    }
    return escaped + '\n';
}

std::string logLine(const char* kind, const nlohmann::ordered_json& fields)
{
    // JSON escapes line breaks inside strings, so a client's text cannot split the line in two.
    return std::string(kind) + " " +
           fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace server
