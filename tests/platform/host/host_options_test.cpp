// The program's command line: good ones and the one line a bad one gets.
#include <gtest/gtest.h>

#include "platform/host/options.h"

namespace {

using device::HostOptions;

// Checks how the words of a command line become HostOptions, and which message a bad line gets.
// The helper passes the words to device::parseHostOptions, which returns true with the options
// filled in, or false with the error text. One table pairs good lines with the options expected
// from them, another pairs bad lines with their exact message, and both loops start each case from
// fresh options so that nothing carries over. Separate tests look at the defaults and at the usage
// text.
bool parse(const std::vector<std::string>& arguments, HostOptions& options, std::string& error)
{
    return device::parseHostOptions(arguments, options, error);
}

TEST(HostOptions, DefaultsToAWindowOfNoAskedScale)
{
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_FALSE(options.headless);
    // 0 stands for no scale asked. It cannot come from the command line, where --scale takes only
    // 1 to 8.
    EXPECT_EQ(options.scale, 0) << "the window chooses";
    // A screenshot needs a real factor, so the unset 0 becomes 1 here.
    EXPECT_EQ(device::screenshotScale(options), 1);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.trace);
    EXPECT_FALSE(options.traceCursor);
    EXPECT_TRUE(options.home.empty());
    EXPECT_TRUE(options.script.empty());
    EXPECT_TRUE(options.screenshot.empty());
}

TEST(HostOptions, ReadsGoodCommandLines)
{
    struct Case {
        std::vector<std::string> arguments;
        HostOptions expected;
    };
    // Starts from the defaults and applies the change, so a case names only the fields its line
    // sets. The comparisons below then also catch an option that changes a field it should leave
    // alone.
    auto with = [](auto change) {
        HostOptions options;
        change(options);
        return options;
    };
    // A value may be the next word or follow an equals sign, and both forms may be mixed on one
    // line. An option given twice keeps its last value: --scale=1 --scale=8 gives 8.
    const Case cases[] = {
        {{"--headless", "--script", "-"}, with([](HostOptions& o) {
             o.headless = true;
             // A lone dash counts as a value here, not as an option.
             o.script = "-";
         })},
        {{"--headless", "--trace-cursor"}, with([](HostOptions& o) {
             o.headless = true;
             o.traceCursor = true;
         })},
        {{"--headless", "--script=run.txt", "--screenshot", "end.png", "--trace", "--home",
          "/tmp/h"},
         with([](HostOptions& o) {
             o.headless = true;
             o.script = "run.txt";
             o.screenshot = "end.png";
             o.trace = true;
             o.home = "/tmp/h";
         })},
        {{"--scale", "3", "--fullscreen"}, with([](HostOptions& o) {
             o.scale = 3;
             o.fullscreen = true;
         })},
        {{"--scale=1", "--scale=8"}, with([](HostOptions& o) { o.scale = 8; })},
        {{"--scale", "3", "--headless", "--screenshot", "big.png"}, with([](HostOptions& o) {
             // Unlike --fullscreen, --scale is accepted together with --headless.
             o.headless = true;
             o.scale = 3;
             o.screenshot = "big.png";
         })},
        {{"--screenshot", "shot.png", "--home=a=b"}, with([](HostOptions& o) {
             o.screenshot = "shot.png";
             // Only the first equals sign splits the word, so --home=a=b gives the value a=b.
             o.home = "a=b";
         })},
        {{"--script", "run.txt", "--help"}, with([](HostOptions& o) { o.help = true; })},
        {{"--headless", "--scale", "3", "-h"}, with([](HostOptions& o) { o.help = true; })},
        {{"--script", "run.txt", "--version"}, with([](HostOptions& o) { o.version = true; })},
        {{"--headless", "--replay", "best.orbr", "--trace"}, with([](HostOptions& o) {
             o.headless = true;
             o.replay = "best.orbr";
             o.trace = true;
         })},
        {{"--seed=1"}, with([](HostOptions& o) { o.seed = 1; })},
        {{"--home", "h", "--import=p.orbs"}, with([](HostOptions& o) {
             o.home = "h";
             o.importFrom = "p.orbs";
         })},
        {{"--seed", "4294967295"}, with([](HostOptions& o) { o.seed = 4294967295u; })},
        {{"--daily", "--name", "Dee Two", "--server=http://127.0.0.1:9"}, with([](HostOptions& o) {
             o.daily = true;
             // The words arrive already split, so a space inside one stays part of the value.
             o.dailyName = "Dee Two";
             o.server = "http://127.0.0.1:9";
         })},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        const std::string line = ::testing::PrintToString(c.arguments);
        ASSERT_TRUE(parse(c.arguments, options, error)) << line << ": " << error;
        // Help and version win over the rest of the line: --script run.txt is refused without
        // --headless, yet passes with --help after it. What the other options hold is then left
        // open, so only these two flags are compared.
        if (c.expected.help || c.expected.version) {
            EXPECT_EQ(options.help, c.expected.help) << line;
            EXPECT_EQ(options.version, c.expected.version) << line;
            continue;
        }
        EXPECT_EQ(options.headless, c.expected.headless) << line;
        EXPECT_EQ(options.home, c.expected.home) << line;
        EXPECT_EQ(options.script, c.expected.script) << line;
        EXPECT_EQ(options.screenshot, c.expected.screenshot) << line;
        // Compared as the factor worked out from the options, so the rule that turns an unset
        // scale into 1 is applied to both sides.
        EXPECT_EQ(device::screenshotScale(options), device::screenshotScale(c.expected)) << line;
        EXPECT_EQ(options.trace, c.expected.trace) << line;
        EXPECT_EQ(options.importFrom, c.expected.importFrom) << line;
        EXPECT_EQ(options.traceCursor, c.expected.traceCursor) << line;
        EXPECT_EQ(options.scale, c.expected.scale) << line;
        EXPECT_EQ(options.fullscreen, c.expected.fullscreen) << line;
        EXPECT_EQ(options.daily, c.expected.daily) << line;
        EXPECT_EQ(options.dailyName, c.expected.dailyName) << line;
        EXPECT_EQ(options.server, c.expected.server) << line;
    }
}

TEST(HostOptions, RefusesBadCommandLinesWithOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // A word that starts with two dashes is not taken as a value, so --home --trace lacks one,
    // while -2 is taken and then refused as a number. An empty value, as in --home=, counts as
    // missing. Numbers are tried just outside their range (0 and 9 for 1 to 8, 4294967296 for a
    // limit of 4294967295), and 002 is refused although it would read as 2. Other lines hold
    // options that are good alone but not together, or that lack the option they depend on.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-v"}, "unknown option -v"},
        {{"--version=1"}, "--version takes no value"},
        {{"game.sav"}, "unexpected argument game.sav"},
        {{"--home"}, "--home needs a value"},
        {{"--home", "--trace"}, "--home needs a value"},
        {{"--home="}, "--home needs a value"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 8, not 0"},
        {{"--scale", "9"}, "--scale needs a whole number from 1 to 8, not 9"},
        {{"--scale", "2x"}, "--scale needs a whole number from 1 to 8, not 2x"},
        {{"--scale", "-2"}, "--scale needs a whole number from 1 to 8, not -2"},
        {{"--scale=002"}, "--scale needs a whole number from 1 to 8, not 002"},
        {{"--trace=yes"}, "--trace takes no value"},
        {{"--script", "run.txt"}, "--script needs --headless"},
        {{"--fullscreen", "--headless"},
         "--fullscreen needs a window; it does not go with --headless"},
        {{"--replay"}, "--replay needs a value"},
        {{"--seed", "0"}, "--seed needs a whole number from 1 to 4294967295, not 0"},
        {{"--seed", "4294967296"},
         "--seed needs a whole number from 1 to 4294967295, not 4294967296"},
        {{"--seed", "12a"}, "--seed needs a whole number from 1 to 4294967295, not 12a"},
        {{"--seed", "-3"}, "--seed needs a whole number from 1 to 4294967295, not -3"},
        {{"--replay", "a.orbr", "--seed", "5"},
         "--seed starts a new game; it does not go with --replay"},
        {{"--export"}, "--export needs a value"},
        {{"--daily", "--name"}, "--name needs a value"},
        {{"--name", "Dee"}, "--server, --name, --daily-type and --daily-level go with --daily"},
        {{"--stats", "--import", "p.orbs"},
         "--stats, --export and --import each run alone; give one of them"},
        {{"--export", "p.orbs", "--headless", "--script", "run.txt"},
         "--stats, --export and --import do not play; they take only --home"},
    };
    for (const Case& c : cases) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.arguments, options, error)) << ::testing::PrintToString(c.arguments);
        // The whole text must match, so a changed wording has to be changed here too. The message
        // comes without the program's name in front and without the hint to see --help; those
        // belong to the line the program writes.
        EXPECT_EQ(error, c.error);
    }
}

// Looks for each piece of text anywhere in the usage, so order and layout are free to change.
// Besides options, the list holds key combinations, the data folder, an environment variable and
// the name orbshift-verify. An option added to the parser is only checked here once it is added to
// this list.
TEST(HostOptions, HelpListsEveryOption)
{
    const std::string usage = device::hostUsage();
    for (const char* option : {"--headless",      "--home DIR",
                               "--script FILE|-", "--screenshot FILE.png",
                               "--trace",         "--trace-cursor",
                               "Alt+G",           "Shift+Tab",
                               "--scale N",       "--fullscreen",
                               "--replay FILE",   "--seed N",
                               "--daily",         "--name NAME",
                               "--server URL",    "--version",
                               "-h, --help",      "~/.local/share/orbshift",
                               "ORBSHIFT_HOME",   "orbshift-verify"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
