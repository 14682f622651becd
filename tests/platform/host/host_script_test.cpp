// The headless host's script: the steps a text gives, and the lines it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/api/gapi.h"
#include "platform/host/headless/script.h"
#include "platform/host/options.h"

namespace {

using device::ScriptError;
using device::ScriptStep;
using Kind = device::ScriptStep::Kind;

// What a message about an unknown step lists.
const std::string StepList =
    " (steps: tap, type, wait, close, key, hover, outside, minimise, restore)";

std::vector<ScriptStep> parse(const std::string& text)
{
    // A refused text fails the test here but does not stop it, and the steps come back as they
    // are. Callers therefore assert the number of steps before they index them.
    std::vector<ScriptStep> steps;
    ScriptError error;
    EXPECT_TRUE(device::parseScript(text, steps, error)) << error.message;
    return steps;
}

TEST(HostScript, ReadsEveryKindOfStepAndSkipsCommentsAndBlankLines)
{
    const std::vector<ScriptStep> steps = parse("# the title screen\n"
                                                "\n"
                                                "tap 120 200\n"
                                                "  wait 1500\r\n"
                                                "\ttap 0\t319  \n"
                                                "type  Zoë & Ann \n"
                                                "   # indented comment\n"
                                                "close\n");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, Kind::Tap);
    EXPECT_EQ(steps[0].x, 120);
    EXPECT_EQ(steps[0].y, 200);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].kind, Kind::Wait);
    EXPECT_EQ(steps[1].milliseconds, 1500u);
    EXPECT_EQ(steps[2].x, 0);
    EXPECT_EQ(steps[2].y, 319);
    // The text is everything after the one blank that ends "type".
    EXPECT_EQ(steps[3].kind, Kind::Type);
    // Two blanks follow "type": the first ends the word, the second belongs to the text, and so
    // does the blank before the line end. The other steps let extra blanks and tabs go, as the
    // wait and the second tap show.
    EXPECT_EQ(steps[3].text, U" Zoë & Ann ");
    EXPECT_EQ(steps[4].kind, Kind::Close);
    EXPECT_EQ(steps[4].line, 8);

    // The last line needs no line end (the page's script has none).
    const std::vector<ScriptStep> unended = parse("\ntap 1 1\nclose");
    ASSERT_EQ(unended.size(), 2u);
    EXPECT_EQ(unended[1].kind, Kind::Close);
    EXPECT_EQ(unended[1].line, 3);
}

// Every key name a key step takes, with its virtual key; --help lists each.
struct KeyName {
    const char* name;
    int key;
};
// The numbers are written out instead of the VK_ constants, so the test also fixes the values that
// reach a program.
constexpr KeyName KeyNames[] = {
    {"escape", 0x1B}, {"enter", 0x0D}, {"tab", 0x09},   {"backspace", 0x08}, {"up", 0x26},
    {"down", 0x28},   {"left", 0x25},  {"right", 0x27}, {"pageup", 0x21},    {"pagedown", 0x22},
    {"space", 0x20},  {"home", 0x24},  {"end", 0x23},   {"f10", 0x79},       {"alt", 0x12},
    {"menu", 0x5D},   {"f1", 0x70},
};

// Letters, and the modifiers held around a key.
TEST(HostScript, ReadsLettersAndHeldModifiers)
{
    const std::vector<ScriptStep> steps =
        parse("key g\nkey shift+tab\nkey alt+h\nkey ctrl+shift+z\n");
    // A letter is written small in the script and becomes the virtual key of its capital, so "g"
    // gives 'G' without a shift. Shift is set in modifiers where the line names it, and several
    // modifiers are joined as bits.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].key, 'G');
    EXPECT_EQ(steps[0].modifiers, 0u);
    EXPECT_EQ(steps[1].key, 0x09);
    EXPECT_EQ(steps[1].modifiers, MOD_SHIFT);
    EXPECT_EQ(steps[2].key, 'H');
    EXPECT_EQ(steps[2].modifiers, MOD_ALT);
    EXPECT_EQ(steps[3].key, 'Z');
    EXPECT_EQ(steps[3].modifiers, MOD_CONTROL | MOD_SHIFT);
}

TEST(HostScript, ReadsTheDesktopSteps)
{
    const std::vector<ScriptStep> steps = parse("hover 10 300\n"
                                                "outside\n"
                                                "minimise\n"
                                                "restore\n");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, Kind::Hover);
    EXPECT_EQ(steps[0].x, 10);
    EXPECT_EQ(steps[0].y, 300);
    EXPECT_EQ(steps[1].kind, Kind::Outside);
    EXPECT_EQ(steps[2].kind, Kind::Minimise);
    EXPECT_EQ(steps[3].kind, Kind::Restore);
}

TEST(HostScript, ReadsEveryKeyNameThatHelpLists)
{
    // The usage text is searched for each name as a plain substring, so a key added to the table
    // above must also be named in the help. A short name such as "f1" is already found inside
    // "f10".
    const std::string usage = device::hostUsage();
    for (const KeyName& named : KeyNames) {
        const std::vector<ScriptStep> steps = parse(std::string("key ") + named.name + "\n");
        ASSERT_EQ(steps.size(), 1u) << named.name;
        EXPECT_EQ(steps[0].kind, Kind::Key) << named.name;
        EXPECT_EQ(steps[0].key, named.key) << named.name;
        EXPECT_NE(usage.find(named.name), std::string::npos) << named.name;
    }
}

TEST(HostScript, AnEmptyScriptHasNoSteps)
{
    EXPECT_TRUE(parse("").empty());
    EXPECT_TRUE(parse("# nothing\n\n   \n").empty());
}

TEST(HostScript, RefusesABadLineNamingItsNumber)
{
    struct Case {
        const char* line;
        const char* problem;  // a part of the message
    };
    // The screen ends at x 239 and y 319, so 240 and 320 are the first values refused. The twenty
    // nines overflow 64 bits, and 4294967295 is refused although it fits 32 bits. The four UTF-8
    // cases are a sequence cut short, an overlong form of "/", the surrogate U+D800 and U+110000,
    // one past the last code point. "key G" is refused because letters are written small.
    const Case cases[] = {
        {"tapp 1 2", "unknown step \"tapp\""},
        {"Tap 1 2", "unknown step"},
        {"tap 1", "tap X Y"},
        {"tap 1 2 3", "tap X Y"},
        {"tap 240 0", "tap X Y"},
        {"tap 0 320", "tap X Y"},
        {"tap -1 5", "tap X Y"},
        {"tap 1x 5", "tap X Y"},
        {"tap 99999999999999999999 5", "tap X Y"},
        {"wait", "wait MS"},
        {"wait -5", "wait MS"},
        {"wait 1.5", "wait MS"},
        {"wait 4294967295", "wait MS"},
        {"wait 10 20", "wait MS"},
        {"type", "type TEXT"},
        {"type ", "type TEXT"},
        {"type \xC3", "UTF-8"},
        {"type \xC0\xAF", "UTF-8"},
        {"type \xED\xA0\x80", "UTF-8"},
        {"type \xF4\x90\x80\x80", "UTF-8"},
        {"close now", "close"},
        {"key", "key NAME"},
        {"key esc", "key NAME"},
        {"key escape enter", "key NAME"},
        {"key shift+", "key NAME"},
        {"key super+tab", "key NAME"},
        {"key G", "key NAME"},
        {"hover 240 0", "hover X Y"},
        {"hover 5", "hover X Y"},
        {"outside 1 2", "outside"},
        {"minimise now", "minimise"},
    };
    for (const Case& c : cases) {
        const std::string input = std::string("wait 1\n# fine so far\n") + c.line + "\ntap 1 1\n";
        std::vector<ScriptStep> steps;
        ScriptError error;
        EXPECT_FALSE(device::parseScript(input, steps, error)) << c.line;
        EXPECT_EQ(error.line, 3) << c.line;
        EXPECT_NE(error.message.find(c.problem), std::string::npos)
            << c.line << ": " << error.message;
    }
}

// A terminal shows the message: the bytes of the file that are not
// printable ASCII are quoted, and a long word is cut short.
TEST(HostScript, AnUnknownStepIsQuotedWithoutItsControlBytes)
{
    struct Case {
        std::string line;
        std::string quoted;
    };
    // The zero byte needs the length 3, since a plain literal would end at it. The word stops at
    // the first blank, so what follows "t\0p" is not quoted. A backslash becomes \x5C itself,
    // which keeps a real one distinct from the start of a quoted byte. Of 100 letters, 32 stay and
    // "..." marks the cut.
    const Case cases[] = {
        {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {std::string("t\0p", 3) + " 1 2", "t\\x00p"},
        {"\xC3\xA9t\xC3\xA9 \\", "\\xC3\\xA9t\\xC3\\xA9"},
        {"back\\slash", "back\\x5Cslash"},
        {std::string(100, 'x'), std::string(32, 'x') + "..."},
    };
    for (const Case& c : cases) {
        const std::string input = c.line + "\n";
        std::vector<ScriptStep> steps;
        ScriptError error;
        EXPECT_FALSE(device::parseScript(input, steps, error));
        // The whole message is compared, so a raw control byte anywhere in it fails the test, as
        // does a change to the list of steps.
        EXPECT_EQ(error.message, "unknown step \"" + c.quoted + "\"" + StepList);
    }
}

TEST(HostScript, LoadingNamesTheFileAndTheLine)
{
    const std::string path = ::testing::TempDir() + "host_script_test.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadScript opens it.
    std::ofstream(path) << "tap 10 10\nwiat 5\n";
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(device::loadScript(path, steps, error));
    EXPECT_EQ(error, "script " + path + " line 2: unknown step \"wiat\"" + StepList);
    std::remove(path.c_str());

    // The same path again, now that the file is gone: the message carries the system's reason and
    // no line number.
    EXPECT_FALSE(device::loadScript(path, steps, error));
    EXPECT_EQ(error, "cannot read script " + path + ": No such file or directory");
    // A folder can exist and be opened yet holds no text to read, so it has a message of its own.
    EXPECT_FALSE(device::loadScript(::testing::TempDir(), steps, error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

}  // namespace
