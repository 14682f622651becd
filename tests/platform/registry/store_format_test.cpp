// The registry file's text: what is written reads back the same, and
// damaged or hostile text is refused without harm.
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/device/registry/store_format.h"

namespace device::registry {
namespace {

// Checks that writing and parsing the registry text undo each other, and that bad text is refused
// with a message. sampleStore builds a store full of awkward names and values, formatStore turns
// it into text, and parseStore reads that back; since stores are compared through their text,
// formatStore is also the yardstick in the checks. withHeader puts a matching length and checksum
// before a handmade body, so that a refusal then comes from the body's own content. The random
// test feeds damaged forms of the sample's text through the same round trip.
Store sampleStore(std::size_t recordSize = 768)
{
    Store store = emptyStore();
    KeyId media = addKey(store, RootMachine, L"Media settings");
    std::vector<BYTE> record(recordSize);
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Counts down from 255 to 0 and starts again, so the default 768 bytes hold each byte
        // value three times; a size of 8 gives 255 to 248.
        record[i] = static_cast<BYTE>(255 - i % 256);
    }
    // The map key is the lower-case name, while the Value keeps the spelling to be written:
    // L"screen" finds L"Screen".
    store.keys[media].values[L"screen"] = Value{L"Screen", 3, record};
    // The name needs each escape length: two digits for ü (%fc), four for ∑ (%u2211) and six for 𝄞
    // (%U01d11e), besides the escaped space, % and @.
    KeyId odd = addKey(store, media, L"100% @home ü ∑ 𝄞");
    store.keys[odd].values[L""] = Value{L"", 1, {}};
    store.keys[odd].values[L"a\\b @c"] = Value{L"A\\B @c", 0xFFFFFFFF, {0}};
    addKey(store, addKey(store, RootUser, L"Empty"), L"Child");
    store.keys[RootClasses].values[L"r"] = Value{L"R", 4, {1, 2, 3, 4}};
    return store;
}

// A file with the header made to match the body, so that the body is read;
// or with the checksum of another text.
std::string withHeader(const std::string& body, const std::string& summed = {})
{
    char checksum[9];
    // An empty `summed` selects the body's own checksum; the length below is the body's in both
    // cases, so another `summed` spoils the checksum alone.
    std::snprintf(checksum, sizeof checksum, "%08x", crc32(summed.empty() ? body : summed));
    return "ORBSHIFT-REGISTRY 1 " + std::to_string(body.size()) + " " + checksum + "\n" + body;
}

TEST(RegistryFormat, WrittenStoreReadsBackTheSame)
{
    Store original = sampleStore();
    std::string text = formatStore(original);
    Store read;
    std::string error;
    ASSERT_TRUE(parseStore(text, read, error)) << error << "\n" << text;
    EXPECT_EQ(formatStore(read), text);

    KeyId media = findChild(read, RootMachine, L"MEDIA SETTINGS");
    ASSERT_NE(media, 0u);
    EXPECT_EQ(read.keys.at(media).values.at(L"screen").data,
              original.keys.at(findChild(original, RootMachine, L"media settings"))
                  .values.at(L"screen")
                  .data);
    EXPECT_NE(findChild(read, media, L"100% @HOME Ü ∑ 𝄞"), 0u);
    EXPECT_NE(
        text.find(
            "key "
            "HKEY_LOCAL_MACHINE\\Media%20settings\\100%25%20%40home%20%fc%20%u2211%20%U01d11e\n"),
        std::string::npos)
        << text;
}

TEST(RegistryFormat, EmptyStoreIsAHeaderAlone)
{
    std::string text = formatStore(emptyStore());
    EXPECT_EQ(text, "ORBSHIFT-REGISTRY 1 0 00000000\n");
    // Starts from a filled store, so the test fails if parsing adds to the old content instead of
    // replacing it.
    Store read = sampleStore();
    std::string error;
    ASSERT_TRUE(parseStore(text, read, error)) << error;
    EXPECT_EQ(formatStore(read), text);
}

TEST(RegistryFormat, DamagedTextIsRefusedAndTheStoreLeftAlone)
{
    std::string good = "key HKEY_LOCAL_MACHINE\\K\nvalue V 3 2 0aff\n";
    // The cases cut this text by position: "ORBSHIFT-REGISTRY 1" is 19 characters, so substr(19)
    // begins at the space after the version and substr(20) at the first digit of the length. The
    // changed byte turns 0aff into 0afe, which keeps the length right and leaves the checksum to
    // notice it.
    std::string valid = withHeader(good);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"other file", "hello\n"},
        {"newer version", "ORBSHIFT-REGISTRY 2" + valid.substr(19)},
        {"truncated", valid.substr(0, valid.size() - 1)},
        {"extended", valid + "x"},
        {"changed byte", valid.substr(0, valid.size() - 2) + "e\n"},
        {"checksum of another body", withHeader(good, "key HKEY_CURRENT_USER\n")},
        {"leading zero in length", "ORBSHIFT-REGISTRY 1 0" + valid.substr(20)},
        {"unterminated line", withHeader("key HKEY_LOCAL_MACHINE\\K")},
        {"carriage return", withHeader("key HKEY_LOCAL_MACHINE\\K\r\n")},
        {"unknown root", withHeader("key HKEY_USERS\\K\n")},
        {"parent missing", withHeader("key HKEY_LOCAL_MACHINE\\A\\B\n")},
        {"key twice", withHeader("key HKEY_LOCAL_MACHINE\\A\nkey HKEY_LOCAL_MACHINE\\a\n")},
        {"root twice", withHeader("key HKEY_CURRENT_USER\nkey HKEY_CURRENT_USER\n")},
        {"empty key name", withHeader("key HKEY_LOCAL_MACHINE\\\n")},
        {"escaped backslash in a key", withHeader("key HKEY_LOCAL_MACHINE\\a%5cb\n")},
        {"value outside a key", withHeader("value V 3 1 00\n")},
        {"value twice", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue v 3 0 -\nvalue V 3 0 -\n")},
        {"data shorter than its size", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 3 2 00\n")},
        {"upper-case data", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 3 1 AB\n")},
        {"empty data not marked", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 3 0 \n")},
        {"type out of range", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 4294967296 0 -\n")},
        {"size out of range",
         withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 3 99999999999999999999999 -\n")},
        {"size beyond the limit", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V 3 1048577 -\n")},
        {"plain character escaped", withHeader("key HKEY_CLASSES_ROOT\\%41\n")},
        {"long escape of a short character", withHeader("key HKEY_CLASSES_ROOT\\%u00fc\n")},
        {"escape of nothing", withHeader("key HKEY_CLASSES_ROOT\\%00\n")},
        {"escape beyond Unicode", withHeader("key HKEY_CLASSES_ROOT\\%U110000\n")},
        {"cut escape", withHeader("key HKEY_CLASSES_ROOT\\a%f\n")},
        {"raw UTF-8", withHeader("key HKEY_CLASSES_ROOT\\\xc3\xbc\n")},
        {"double space", withHeader("key HKEY_CLASSES_ROOT\\K\nvalue V  3 0 -\n")},
        {"unknown line", withHeader("keys HKEY_CLASSES_ROOT\\K\n")},
        {"blank line", withHeader("\n")},
        {"name too long", withHeader("key HKEY_CLASSES_ROOT\\" + std::string(256, 'n') + "\n")},
    };
    Store store = sampleStore();
    std::string before = formatStore(store);
    std::string error;
    // The undamaged text has to pass first; otherwise the refusals below would prove nothing. It
    // replaces the store, hence the new sample after it.
    ASSERT_TRUE(parseStore(valid, store, error)) << error;
    store = sampleStore();
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(parseStore(c.text, store, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The store isn't reset between cases, so one comparison here shows a change made by any of
    // them.
    EXPECT_EQ(formatStore(store), before);
}

TEST(RegistryFormat, TooDeepKeysAreRefused)
{
    std::string body;
    std::string path = "key HKEY_LOCAL_MACHINE";
    // Each round adds a line one level deeper, parents first, because a key whose parent is
    // missing is refused for that reason instead.
    for (std::size_t depth = 1; depth <= MaxKeyDepth + 1; ++depth) {
        path += "\\k";
        body += path + "\n";
    }
    Store store;
    std::string error;
    EXPECT_FALSE(parseStore(withHeader(body), store, error));
    // Drops the last line, the one key beyond MaxKeyDepth; the rest reaches exactly the limit and
    // must be accepted.
    body.erase(body.rfind("key"));
    EXPECT_TRUE(parseStore(withHeader(body), store, error)) << error;
}

// Damaged and hostile files, seeded so that a failure can be replayed: cut,
// flipped, spliced and random texts, most with a header that matches so that
// the body's reader sees them. None may crash; whatever is accepted must
// write back to a text that reads the same.
TEST(RegistryFormat, RandomDamageNeverCrashesAndAcceptedTextIsStable)
{
    std::mt19937 random(20240613);
    auto below = [&](std::size_t limit) { return limit == 0 ? 0 : random() % limit; };
    const std::string seed = formatStore(sampleStore(8));
    const std::string seedBody = seed.substr(seed.find('\n') + 1);
    const std::string alphabet = "key value HKEY_LOCAL_MACHINE\\%u%U@-0123456789abcdef \n\r\xff";
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string body = seedBody;
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            std::size_t at = below(body.size() + 1);
            switch (below(5)) {
            case 0: body.erase(at, below(16)); break;
            case 1:
                if (at < body.size()) {
                    body[at] = static_cast<char>(body[at] ^ (1 << below(8)));
                }
                break;
            case 2: body.insert(at, 1, alphabet[below(alphabet.size())]); break;
            case 3: body.insert(at, seedBody.substr(below(seedBody.size()), below(40))); break;
            default: body.resize(at); break;
            }
        }
        // One text in eight gets a random piece of the original's start before the body, so the
        // header itself may be cut or wrong.
        std::string text =
            below(8) == 0 ? seed.substr(0, below(seed.size())) + body : withHeader(body);
        Store store;
        std::string error;
        if (!parseStore(text, store, error)) {
            continue;
        }
        ++accepted;
        // The accepted text may differ from `again`; what must hold still is the written form,
        // which has to parse and format to itself.
        std::string again = formatStore(store);
        Store reread;
        ASSERT_TRUE(parseStore(again, reread, error)) << error << "\n" << again;
        EXPECT_EQ(formatStore(reread), again);
    }
    // Without this the test would also pass if every text were refused; 400 is 2 percent of the
    // rounds.
    EXPECT_GT(accepted, 400) << "the damage should leave some files readable";
}

}  // namespace
}  // namespace device::registry
