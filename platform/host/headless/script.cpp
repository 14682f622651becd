/*
 * Turns the text of an input script into a list of steps for the headless host, or into one
 * message about the first line that fails. loadScript gathers the text of a file or of standard
 * input and hands it to parseScript, which cuts it into lines, passes over blank ones and remarks
 * and gives the others to parseStep. There takeWord eats words off the front of a string_view, so
 * a check sees only what earlier ones left, and noMoreWords refuses leftovers. Failure travels up
 * as a non-empty message, before which loadScript puts the source's name and the line number.
 */
#include "platform/host/headless/script.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string_view>

#include "codings/utf8.h"
#include "platform/api/gapi.h"
#include "platform/api/windows.h"
#include "platform/device/screen.h"

namespace device {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Takes the next blank-separated word off the front of `text`.
std::string_view takeWord(std::string_view& text)
{
    // With no word left the result is empty, which parseNumber and namedKey both refuse, so a
    // missing argument needs no check of its own.
    text = skipBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A whole number of decimal digits no larger than `largest`.
bool parseNumber(std::string_view word, std::uint64_t largest, std::uint64_t& value)
{
    if (word.empty()) {
        return false;
    }
    value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The limit is tested after each digit, so `value` stops growing soon after it passes
        // `largest`; with the limits used here, at most 4294967294, 64 bits cannot overflow
        // however long the word is.
        if (value > largest) {
            return false;
        }
    }
    return true;
}

bool noMoreWords(std::string_view rest) { return skipBlanks(rest).empty(); }

// The modifiers before a key's name ("shift+tab", "alt+g"), taken off it.
unsigned takeModifiers(std::string_view& name)
{
    struct Prefix {
        std::string_view text;
        unsigned modifier;
    };
    static constexpr Prefix Prefixes[] = {
        {"shift+", MOD_SHIFT}, {"ctrl+", MOD_CONTROL}, {"alt+", MOD_ALT}};
    unsigned modifiers = 0;
    // The passes repeat until one takes nothing, so the modifiers may stand in any order:
    // "alt+shift+tab" loses "alt+" in the first pass and "shift+" in the second, and the third
    // ends the loop with "tab" left.
    for (bool found = true; found;) {
        found = false;
        for (const Prefix& prefix : Prefixes) {
            // A prefix is taken only when something follows it; "shift+" alone stays whole, and
            // namedKey then finds no key for it.
            if (name.size() > prefix.text.size() &&
                name.substr(0, prefix.text.size()) == prefix.text) {
                modifiers |= prefix.modifier;
                name.remove_prefix(prefix.text.size());
                found = true;
            }
        }
    }
    return modifiers;
}

// The virtual key of a key step's name (a letter, or a key below); 0 for none.
int namedKey(std::string_view name)
{
    // The virtual key of a letter is the code of its capital, so "g" gives 'A' + 6, which is 'G'.
    // A capital in the script names no key.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return 'A' + (name[0] - 'a');
    }
    struct NamedKey {
        std::string_view name;
        int key;
    };
    static constexpr NamedKey Keys[] = {
        {"escape", VK_ESCAPE}, {"enter", VK_RETURN},  {"tab", VK_TAB},     {"backspace", VK_BACK},
        {"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},   {"right", VK_RIGHT},
        {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT}, {"space", VK_SPACE}, {"home", VK_HOME},
        {"end", VK_END},       {"f10", VK_F10},       {"alt", VK_MENU},    {"menu", VK_APPS},
        {"f1", VK_F1},
    };
    for (const NamedKey& named : Keys) {
        if (named.name == name) {
            return named.key;
        }
    }
    return 0;
}

// Steps that are one word alone.
struct WordStep {
    std::string_view command;
    ScriptStep::Kind kind;
};
// parseStep searches this table last. A new one-word step needs a row here, a Kind, and its name
// in the "unknown step" message.
constexpr WordStep WordSteps[] = {
    {"close", ScriptStep::Kind::Close},
    {"outside", ScriptStep::Kind::Outside},
    {"minimise", ScriptStep::Kind::Minimise},
    {"restore", ScriptStep::Kind::Restore},
};

// The word as a message may quote it to a terminal: bytes outside printable
// ASCII as \xNN, and a long word cut short.
std::string quotable(std::string_view word)
{
    constexpr std::size_t MaxShown = 32;
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : word.substr(0, MaxShown)) {
        // Taken as unsigned, since a negative char would give an index outside Hex; byte 0x1B
        // becomes \x1B. The backslash is escaped too, so that one in the result always begins an
        // escape.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            shown += c;
        } else {
            shown += {'\\', 'x', Hex[byte >> 4], Hex[byte & 0xF]};
        }
    }
    return word.size() > MaxShown ? shown + "..." : shown;
}

// One step from a line holding a command; an empty message when it parsed.
std::string parseStep(std::string_view line, ScriptStep& step)
{
    std::string_view rest = line;
    const std::string_view command = takeWord(rest);
    if (command == "tap" || command == "hover") {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        if (!parseNumber(takeWord(rest), ScreenWidth - 1, x) ||
            !parseNumber(takeWord(rest), ScreenHeight - 1, y) || !noMoreWords(rest)) {
            return "expected \"" + std::string(command) +
                   " X Y\" with X from 0 to 239 and Y from 0 to 319";
        }
        step.kind = command == "tap" ? ScriptStep::Kind::Tap : ScriptStep::Kind::Hover;
        step.x = static_cast<int>(x);
        step.y = static_cast<int>(y);
        return {};
    }
    if (command == "key") {
        std::string_view name = takeWord(rest);
        step.modifiers = takeModifiers(name);
        step.key = namedKey(name);
        if (step.key == 0 || !noMoreWords(rest)) {
            return "expected \"key NAME\" with NAME a letter or escape, enter, space, tab, "
                   "backspace, up, down, left, right, home, end, pageup, pagedown, f1, f10, alt "
                   "or menu, after shift+, ctrl+ or alt+ when held";
        }
        step.kind = ScriptStep::Kind::Key;
        return {};
    }
    if (command == "type") {
        // The text is the rest of the line after the one blank that ends the
        // command, so that it may begin or end with blanks of its own.
        if (rest.size() < 2) {
            return "expected \"type TEXT\" with some text to type";
        }
        // `rest` still holds the separating blank: for "type hi" it is " hi", and substr(1) leaves
        // "hi".
        auto characters = codings::decodeUtf8(rest.substr(1));
        if (!characters) {
            return "the text to type is not valid UTF-8";
        }
        step.text = std::move(*characters);
        step.kind = ScriptStep::Kind::Type;
        return {};
    }
    if (command == "wait") {
        std::uint64_t milliseconds = 0;
        if (!parseNumber(takeWord(rest), std::numeric_limits<std::uint32_t>::max() - 1,
                         milliseconds) ||
            !noMoreWords(rest)) {
            return "expected \"wait MS\" with MS a whole number of milliseconds";
        }
        step.kind = ScriptStep::Kind::Wait;
        step.milliseconds = static_cast<std::uint32_t>(milliseconds);
        return {};
    }
    for (const WordStep& word : WordSteps) {
        if (command == word.command) {
            if (!noMoreWords(rest)) {
                return "expected \"" + std::string(command) + "\" alone on its line";
            }
            step.kind = word.kind;
            return {};
        }
    }
    return "unknown step \"" + quotable(command) +
           "\" (steps: tap, type, wait, close, key, hover, outside, minimise, restore)";
}

}  // namespace

bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error)
{
    steps.clear();
    for (int number = 1; !text.empty(); ++number) {
        // Without a further newline find gives npos, and min turns that into the rest of the text;
        // the second min keeps remove_prefix from running past the end on such a last line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = skipBlanks(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Close only fills the field until parseStep sets the real kind. The number counts skipped
        // lines too, so it matches what an editor shows.
        ScriptStep step{ScriptStep::Kind::Close, number, 0, 0, {}, 0};
        std::string message = parseStep(line, step);
        if (!message.empty()) {
            // Steps read before the bad line stay in `steps`, so a caller must go by the result.
            error = {number, std::move(message)};
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error)
{
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : "script " + path;
    std::ifstream file;
    if (!standardInput) {
        // The error_code form does not throw; a path that does not exist is no folder and is left
        // for open to report. The check comes first because on some systems opening a folder
        // succeeds and only reading it fails.
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored)) {
            error = "cannot read " + name + ": it is a folder";
            return false;
        }
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read " + name + ": " + std::strerror(errno);
            return false;
        }
    }
    std::istream& input = standardInput ? std::cin : file;
    std::string text;
    for (std::string line; std::getline(input, line);) {
        text += line;
        text += '\n';
    }
    // The loop ends at the end of the input and on a read error alike; bad() tells them apart.
    if (input.bad()) {
        error = "cannot read " + name;
        return false;
    }
    ScriptError bad;
    if (!parseScript(text, steps, bad)) {
        error = name + " line " + std::to_string(bad.line) + ": " + bad.message;
        return false;
    }
    return true;
}

}  // namespace device
