// The program's command line: which host runs the device, and how.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace device {

struct HostOptions {
    bool headless = false;
    std::string home;        // the store folder; empty: the default one
    std::string script;      // headless input, "-" for standard input; empty: none
    std::string screenshot;  // PNG written when the program ends; empty: none
    bool trace = false;
    std::string replay;        // a replay file to show; empty: none
    unsigned seed = 0;         // the next new game's seed; 0: the tick count
    bool traceCursor = false;  // the keyboard cursor's lines in the trace
    // --daily: the next new game is today's challenge of that type and level,
    // asked of the contest server (`server`; empty: the one set at build time)
    // under `dailyName` (empty: the last daily game's name, if any).
    bool daily = false;
    std::string server;
    std::string dailyName;
    int dailyType = 1;   // 1..4
    int dailyLevel = 0;  // 0..2
    int scale = 0;             // window pixels a screen pixel, at start; 0: not given
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    // The saved-state commands, run instead of the game: at most one.
    bool stats = false;
    std::string exportTo;    // --export FILE
    std::string importFrom;  // --import FILE
};

// Whether the options ask for a saved-state command rather than the game.
inline bool runsSavedStateCommand(const HostOptions& options)
{
    return options.stats || !options.exportTo.empty() || !options.importFrom.empty();
}

constexpr int LargestScale = 8;

// The screenshot's pixels a screen pixel: with --headless, --scale N
// enlarges it; 1 otherwise.
inline int screenshotScale(const HostOptions& options)
{
    return options.headless && options.scale != 0 ? options.scale : 1;
}

// Parses the arguments after the program's name, "--name value" or
// "--name=value"; "-h" is "--help". False with one line for the user in
// `error` for an unknown option, a missing or bad value, or options of the
// other host.
bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                      std::string& error);

// A seed of 1 to 4294967295, in decimal digits.
bool parseSeed(std::string_view text, unsigned& seed);

// The --help text: every option, one a line, and where the saved state lives.
const char* hostUsage();

}  // namespace device
