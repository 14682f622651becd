/*
 * Turns a store into the registry file's text and back. formatStore walks the key tree from each
 * root, parents before children, and puts a header with length and checksum before the body.
 * parseStore checks that header first, then feeds the body line by line to a BodyReader, which
 * builds a store of its own that replaces the caller's only when the whole text was accepted.
 * Writer and reader share writtenPlain, so that each name has just one accepted spelling, and a
 * change to one side must be matched on the other.
 */
#include "platform/device/registry/store_format.h"

#include <array>
#include <optional>
#include <vector>

namespace device::registry {

namespace {

constexpr std::string_view Magic = "ORBSHIFT-REGISTRY";
constexpr std::string_view Version = "1";
constexpr std::uint64_t VersionNumber = 1;
constexpr char HexDigits[] = "0123456789abcdef";

// Each entry is the remainder of one byte value after eight steps of the bit-reversed CRC-32
// polynomial, worked out at compile time so that crc32 can take a whole byte at a time.
constexpr std::array<std::uint32_t, 256> crcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr auto CrcTable = crcTable();

// ---- writing ----------------------------------------------------------------

bool writtenPlain(std::uint32_t c)
{
    // The space is left out because it separates fields, the backslash because it separates key
    // names, the percent sign because it starts an escape, and @ because it stands alone for the
    // default value. Changing this set changes the format: readName refuses a plain character that
    // is escaped and a bare one that is not plain.
    return c >= 0x21 && c <= 0x7E && c != '%' && c != '\\' && c != '@';
}

void appendHex(std::string& out, std::uint32_t value, int digits)
{
    // The highest digit goes first: for four digits the shifts are 12, 8, 4 and 0, so 0x416
    // becomes 0416.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += HexDigits[(value >> shift) & 0xF];
    }
}

void appendName(std::string& out, std::wstring_view name)
{
    // The shortest form that fits is chosen, as readName refuses a longer one: a space becomes
    // %20, U+0416 becomes %u0416 and U+1F600 becomes %U01f600.
    for (wchar_t character : name) {
        auto c = static_cast<std::uint32_t>(character);
        if (writtenPlain(c)) {
            out += static_cast<char>(c);
        } else if (c < 0x100) {
            out += '%';
            appendHex(out, c, 2);
        } else if (c < 0x10000) {
            out += "%u";
            appendHex(out, c, 4);
        } else {
            out += "%U";
            appendHex(out, c, 6);
        }
    }
}

void appendValue(std::string& out, const Value& value)
{
    // A value named Speed of type 4 with the bytes 10 00 00 00 becomes "value Speed 4 4 10000000";
    // without data its last two fields would be 0 and -.
    out += "value ";
    if (value.name.empty()) {
        out += '@';
    } else {
        appendName(out, value.name);
    }
    out += ' ' + std::to_string(value.type) + ' ' + std::to_string(value.data.size()) + ' ';
    if (value.data.empty()) {
        out += '-';
    }
    for (BYTE byte : value.data) {
        appendHex(out, byte, 2);
    }
    out += '\n';
}

void appendKey(std::string& out, const Store& store, KeyId id, const std::string& path)
{
    const Key& key = store.keys.at(id);
    // A root without values gets no line, but its subkeys are still visited below; the reader has
    // the roots from the start. The path arrives already escaped.
    if (key.parent != 0 || !key.values.empty()) {
        out += "key " + path + '\n';
        for (const auto& [folded, value] : key.values) {
            appendValue(out, value);
        }
    }
    // The map is ordered by parent id and then folded name, and the empty name sorts first, so
    // these two bounds enclose exactly the children of this key. Visiting them after the key's own
    // line gives the order that readKey demands.
    auto first = store.children.lower_bound({id, std::wstring()});
    auto last = store.children.lower_bound({id + 1, std::wstring()});
    for (auto child = first; child != last; ++child) {
        std::string childPath = path + '\\';
        appendName(childPath, store.keys.at(child->second).name);
        appendKey(out, store, child->second, childPath);
    }
}

// ---- reading ----------------------------------------------------------------

std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    // There is at least one part even for an empty text, so callers may use the first without a
    // test. Two separators in a row give an empty part, which is how a stray space upsets the
    // number of fields.
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

// Decimal without sign or leading zeros, at most `max`.
std::optional<std::uint64_t> readDecimal(std::string_view text, std::uint64_t max)
{
    // Twenty digits are the most a 64-bit number can need. Refusing leading zeros leaves one
    // spelling for each number.
    if (text.empty() || text.size() > 20 || (text[0] == '0' && text.size() > 1)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests whether the next step would pass the maximum without computing it, so nothing can
        // overflow. With a maximum of 4294967295 and 429496729 read so far, a 5 gives the limit
        // 429496729 and is accepted, while a 6 gives 429496728 and is refused. The maximum must be
        // at least 9, or the subtraction could wrap.
        if (value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Upper-case digits end here too, as the writer makes only lower-case ones.
    return -1;
}

// Exactly `digits` lower-case hex digits.
std::optional<std::uint32_t> readHex(std::string_view text, std::size_t digits)
{
    if (text.size() != digits) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// One of the three escape forms; the range keeps a character from being accepted in a longer form
// than it needs.
struct Escape {
    std::size_t prefix;  // characters before the digits
    std::size_t digits;
    std::uint32_t low;  // the range this form is the shortest for
    std::uint32_t high;
};

std::optional<std::wstring> readName(std::string_view text)
{
    std::wstring name;
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text[0]);
        if (c != '%') {
            if (!writtenPlain(c)) {
                return std::nullopt;
            }
            name += static_cast<wchar_t>(c);
            text.remove_prefix(1);
            continue;
        }
        // Neither u nor U is a hex digit, so the second character settles the form. A lone % at
        // the end falls to the two-digit form and fails the length test that follows.
        char form = text.size() > 1 ? text[1] : '\0';
        Escape escape = form == 'u'   ? Escape{2, 4, 0x100, 0xFFFF}
                        : form == 'U' ? Escape{2, 6, 0x10000, MaxCharacter}
                                      : Escape{1, 2, 1, 0xFF};
        if (text.size() < escape.prefix + escape.digits) {
            return std::nullopt;
        }
        auto code = readHex(text.substr(escape.prefix, escape.digits), escape.digits);
        // Refuses what appendName would not have written: %41 is a plain A, %u00e9 should be the
        // shorter %e9, and %00 lies below the lowest character a name may hold.
        if (!code || *code < escape.low || *code > escape.high || writtenPlain(*code)) {
            return std::nullopt;
        }
        name += static_cast<wchar_t>(*code);
        text.remove_prefix(escape.prefix + escape.digits);
    }
    return name;
}

std::optional<std::vector<BYTE>> readData(std::string_view text, std::size_t size)
{
    if (size == 0) {
        return text == "-" ? std::optional<std::vector<BYTE>>(std::vector<BYTE>()) : std::nullopt;
    }
    // The size field must agree with the digits exactly; readValue has already held it to
    // MaxValueSize, so doubling it cannot overflow.
    if (text.size() != 2 * size) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        int high = hexDigit(text[2 * i]);
        int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        data[i] = static_cast<BYTE>(high << 4 | low);
    }
    return data;
}

// Builds a store from the body's lines, which must come in file order: a key line makes its key
// the current one, and the value lines after it go there. After a refused line the reader may hold
// part of a file, so its store is to be taken only when every line has passed.
class BodyReader {
public:
    bool readLine(std::string_view line, std::string& error)
    {
        std::vector<std::string_view> fields = splitOn(line, ' ');
        // The exact number of fields is part of the test, so a missing field or an extra space
        // makes the line unknown.
        if (fields[0] == "key" && fields.size() == 2) {
            return readKey(fields[1], error);
        }
        if (fields[0] == "value" && fields.size() == 5) {
            return readValue(fields, error);
        }
        error = "unknown line";
        return false;
    }

    Store store = emptyStore();

private:
    bool readKey(std::string_view path, std::string& error)
    {
        std::vector<std::string_view> parts = splitOn(path, '\\');
        KeyId at = 0;
        for (KeyId root = 1; root <= RootCount; ++root) {
            // Root names are compared exactly, case included, unlike the names below them.
            if (parts[0] == narrow(store.keys.at(root).name)) {
                at = root;
            }
        }
        if (at == 0) {
            error = "unknown root";
            return false;
        }
        if (parts.size() == 1) {
            // The roots are in the store from the start, so finding one there says nothing about
            // an earlier line; a flag for each catches the repeat.
            if (rootNamed[at]) {
                error = "root named twice";
                return false;
            }
            rootNamed[at] = true;
            current = at;
            return true;
        }
        if (parts.size() - 1 > MaxKeyDepth) {
            error = "key too deep";
            return false;
        }
        // Walks down from the root: every name but the last must already be there, and the last
        // must be new. For HKEY_CURRENT_USER\A\B, A has to be found and B is added. Since
        // findChild ignores case, a later line for HKEY_CURRENT_USER\a\b counts as the same key
        // named twice.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::optional<std::wstring> name = readName(parts[i]);
            if (!name || !validKeyName(*name)) {
                error = "bad key name";
                return false;
            }
            KeyId child = findChild(store, at, *name);
            bool last = i + 1 == parts.size();
            if (last && child != 0) {
                error = "key named twice";
                return false;
            }
            if (!last && child == 0) {
                error = "key before its parent";
                return false;
            }
            at = last ? addKey(store, at, std::move(*name)) : child;
        }
        current = at;
        return true;
    }

    bool readValue(const std::vector<std::string_view>& fields, std::string& error)
    {
        if (current == 0) {
            error = "value outside a key";
            return false;
        }
        std::optional<std::wstring> name =
            fields[1] == "@" ? std::optional<std::wstring>(std::wstring()) : readName(fields[1]);
        // An empty name is accepted only when written as @; an empty field, left by two spaces in
        // a row, is refused.
        if (!name || (fields[1] != "@" && name->empty()) || !validValueName(*name)) {
            error = "bad value name";
            return false;
        }
        std::optional<std::uint64_t> type = readDecimal(fields[2], 0xFFFFFFFF);
        std::optional<std::uint64_t> size = readDecimal(fields[3], MaxValueSize);
        if (!type || !size) {
            error = "bad value type or size";
            return false;
        }
        std::optional<std::vector<BYTE>> data =
            readData(fields[4], static_cast<std::size_t>(*size));
        if (!data) {
            error = "bad value data";
            return false;
        }
        auto& values = store.keys.at(current).values;
        // The folded name is the map's key, so Speed and SPEED collide, while the value itself
        // keeps the case it was written in.
        auto [slot, added] = values.try_emplace(foldCase(*name));
        if (!added) {
            error = "value named twice";
            return false;
        }
        slot->second = Value{std::move(*name), static_cast<DWORD>(*type), std::move(*data)};
        return true;
    }

    static std::string narrow(const std::wstring& ascii) { return {ascii.begin(), ascii.end()}; }

    // Zero until the first key line, which is no key's id, so a value before it can be refused.
    KeyId current = 0;
    // Indexed by root id; ids start at 1, so the first element is unused.
    bool rootNamed[RootCount + 1] = {};
};

}  // namespace

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        c = CrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::string formatStore(const Store& store)
{
    // The body is made first because the header states its length and checksum. If no root holds
    // values or subkeys it is empty, and the whole file is "ORBSHIFT-REGISTRY 1 0 00000000" and a
    // line end.
    std::string body;
    for (KeyId root = 1; root <= RootCount; ++root) {
        const std::wstring& name = store.keys.at(root).name;
        appendKey(body, store, root, std::string(name.begin(), name.end()));
    }
    std::string file(Magic);
    file += ' ';
    file += Version;
    file += ' ' + std::to_string(body.size()) + ' ';
    appendHex(file, crc32(body), 8);
    file += '\n';
    return file + body;
}

std::uint64_t laterVersion(std::string_view text)
{
    std::size_t headerEnd = text.find('\n');
    std::vector<std::string_view> header = splitOn(text.substr(0, headerEnd), ' ');
    if (headerEnd == std::string_view::npos || header.size() != 4 || header[0] != Magic) {
        return 0;
    }
    // Length and checksum are not looked at, as a later format may define them otherwise; a
    // version too large for 32 bits counts as none.
    std::optional<std::uint64_t> version = readDecimal(header[1], 0xFFFFFFFF);
    return version && *version > VersionNumber ? *version : 0;
}

bool parseStore(std::string_view text, Store& store, std::string& error)
{
    std::size_t headerEnd = text.find('\n');
    std::vector<std::string_view> header = splitOn(text.substr(0, headerEnd), ' ');
    if (headerEnd == std::string_view::npos || header.size() != 4 || header[0] != Magic) {
        error = "not a registry file";
        return false;
    }
    if (header[1] != Version) {
        error = "unknown version";
        return false;
    }
    std::optional<std::uint64_t> length = readDecimal(header[2], MaxFileSize);
    std::optional<std::uint32_t> checksum = readHex(header[3], 8);
    std::string_view body = text.substr(headerEnd + 1);
    // Comparing the length first tells a cut or extended file apart from one whose bytes have
    // changed, which the checksum finds.
    if (!length || !checksum || *length != body.size()) {
        error = "wrong length";
        return false;
    }
    if (crc32(body) != *checksum) {
        error = "checksum does not match";
        return false;
    }
    BodyReader reader;
    for (std::size_t line = 1; !body.empty(); ++line) {
        std::size_t end = body.find('\n');
        // A last line without its line end is refused before the reader sees it, so the message
        // for it is set here; for other failures the reader has set it.
        if (end == std::string_view::npos || !reader.readLine(body.substr(0, end), error)) {
            if (end == std::string_view::npos) {
                error = "unterminated line";
            }
            error.insert(0, "line " + std::to_string(line) + ": ");
            return false;
        }
        body.remove_prefix(end + 1);
    }
    store = std::move(reader.store);
    return true;
}

}  // namespace device::registry
