/*
 * Turns the words of the command line into a HostOptions, or into one line saying what is wrong
 * with them, and holds the help text. parseHostOptions goes through the words once: split parts a
 * name from an attached value, the name is sorted into flags and options with a value, and a chain
 * of comparisons stores the result. Rules about a single value are checked there; rules about
 * options that clash wait for checkHostChoice after the loop, so the order of the words does not
 * matter to them. parseScale and parseSeed share parsePositive for their digits.
 */
#include "platform/host/options.h"

#include <optional>
#include <string_view>

namespace device {

namespace {

// The views point into the caller's text, which must outlive them. No attached value and an empty
// one differ: "--seed" may take the next word as its value, "--seed=" may not.
struct Argument {
    std::string_view name;
    std::optional<std::string_view> attached;  // the value of "--name=value"
};

Argument split(std::string_view text)
{
    if (text == "-h") {
        return {"--help", std::nullopt};
    }
    // The first '=' divides, so a value may hold more of them: "--home=a=b" gives "--home" and
    // "a=b". A word that does not begin with "--" stays whole, '=' and all.
    const std::size_t equals = text.find('=');
    if (text.substr(0, 2) != "--" || equals == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// Decimal digits, at most `longest` of them, of a number from 1 to `largest`.
bool parsePositive(std::string_view text, std::size_t longest, unsigned long long largest,
                   unsigned long long& number)
{
    // The length limit keeps the sum from overflowing: callers allow at most 10 digits, and
    // 9999999999 fits an unsigned long long. Leading zeros count too, so with a limit of 2 "08" is
    // 8 but "008" is refused.
    if (text.empty() || text.size() > longest) {
        return false;
    }
    unsigned long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // `number` is written only after this check, so a refused text leaves the caller's value
    // alone.
    if (value == 0 || value > largest) {
        return false;
    }
    number = value;
    return true;
}

bool parseScale(std::string_view text, int& scale)
{
    unsigned long long value = 0;
    if (!parsePositive(text, 2, LargestScale, value)) {
        return false;
    }
    scale = static_cast<int>(value);
    return true;
}

// Options that belong to one host only must not be given to the other.
bool checkHostChoice(const HostOptions& options, bool windowOptionGiven, std::string& error)
{
    // `windowOptionGiven` is set by --fullscreen alone. --scale does not set it, since a headless
    // run uses it to enlarge the screenshot.
    if (options.headless && windowOptionGiven) {
        error = "--fullscreen needs a window; it does not go with --headless";
        return false;
    }
    if (!options.headless && !options.script.empty()) {
        error = "--script needs --headless";
        return false;
    }
    // Seed 0 stands for no --seed at all; parseSeed refuses 0, so a given seed is never mistaken
    // for a missing one.
    if (!options.replay.empty() && options.seed != 0) {
        error = "--seed starts a new game; it does not go with --replay";
        return false;
    }
    if (options.daily && (!options.replay.empty() || options.seed != 0)) {
        error = "--daily plays the day's board; it does not go with --replay or --seed";
        return false;
    }
    // Type 1 and level 0 are the defaults, so these two count as given only when they differ from
    // them.
    if (!options.daily && (!options.server.empty() || !options.dailyName.empty() ||
                           options.dailyType != 1 || options.dailyLevel != 0)) {
        error = "--server, --name, --daily-type and --daily-level go with --daily";
        return false;
    }
    // Each command counts as one: --stats with --export FILE makes 2 and is refused.
    // carryOutCommand in main.cpp relies on this, as it runs the first command it finds and takes
    // the import for granted otherwise.
    const int commands = (options.stats ? 1 : 0) + (options.exportTo.empty() ? 0 : 1) +
                         (options.importFrom.empty() ? 0 : 1);
    if (commands > 1) {
        error = "--stats, --export and --import each run alone; give one of them";
        return false;
    }
    // A command starts no game, so options that shape, feed or picture one are refused here
    // instead of being ignored.
    if (commands == 1 && (!options.replay.empty() || !options.script.empty() ||
                          !options.screenshot.empty() || options.seed != 0 || options.daily)) {
        error = "--stats, --export and --import do not play; they take only --home";
        return false;
    }
    return true;
}

}  // namespace

// 4294967295 has ten digits, but ten digits can also write more, such as 4294967296; parsePositive
// compares with the limit before the cast, so no seed is cut down to fit.
bool parseSeed(std::string_view text, unsigned& seed)
{
    unsigned long long value = 0;
    if (!parsePositive(text, 10, 0xFFFFFFFFull, value)) {
        return false;
    }
    seed = static_cast<unsigned>(value);
    return true;
}

bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                      std::string& error)
{
    // Whatever the caller passed in is replaced by the defaults. After a failure the options read
    // so far remain, so they must not be used.
    options = HostOptions{};
    bool windowOptionGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument argument = split(arguments[i]);
        const std::string_view name = argument.name;
        // These two lists and the chain of comparisons below must name the same options. One
        // listed here but absent from the chain would fall through to its last branch and be read
        // as --scale.
        const bool takesValue = name == "--home" || name == "--script" || name == "--screenshot" ||
                                name == "--scale" || name == "--replay" || name == "--seed" ||
                                name == "--export" || name == "--import" || name == "--server" ||
                                name == "--name" || name == "--daily-type" ||
                                name == "--daily-level";
        const bool isFlag = name == "--headless" || name == "--trace" || name == "--trace-cursor" ||
                            name == "--fullscreen" || name == "--help" || name == "--version" ||
                            name == "--stats" || name == "--daily";
        if (!takesValue && !isFlag) {
            // A word beginning with '-' is reported as an option, another as an argument. An
            // option is quoted by its name alone, without an attached value.
            error = name.substr(0, 1) == "-" ? "unknown option " + std::string(name)
                                             : "unexpected argument " + std::string(name);
            return false;
        }
        if (isFlag && argument.attached) {
            error = std::string(name) + " takes no value";
            return false;
        }
        std::string_view value;
        if (takesValue) {
            // An attached value may be anything but empty. A separate one may not begin with "--":
            // "--home --trace" reports a missing value, while "--home=--trace" names a folder. A
            // single '-' in front is allowed, which "--script -" needs.
            if (argument.attached) {
                value = *argument.attached;
            } else if (i + 1 < arguments.size() && arguments[i + 1].substr(0, 2) != "--") {
                value = arguments[++i];
            } else {
                error = std::string(name) + " needs a value";
                return false;
            }
            if (value.empty()) {
                error = std::string(name) + " needs a value";
                return false;
            }
        }
        // A later word overwrites what an earlier one set, so of "--seed 5 --seed 9" the 9 stays.
        if (name == "--headless") {
            options.headless = true;
        } else if (name == "--trace") {
            options.trace = true;
        } else if (name == "--trace-cursor") {
            options.traceCursor = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
            windowOptionGiven = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--stats") {
            options.stats = true;
        } else if (name == "--daily") {
            options.daily = true;
        } else if (name == "--server") {
            options.server = value;
        } else if (name == "--name") {
            options.dailyName = value;
        } else if (name == "--daily-type" || name == "--daily-level") {
            // Both take a single digit, 1 to 4 for the type and 0 to 2 for the level. Comparing
            // characters refuses signs, blanks and letters at once, and '3' - '0' then gives the
            // number 3.
            const bool type = name == "--daily-type";
            if (value.size() != 1 || value[0] < (type ? '1' : '0') || value[0] > (type ? '4' : '2')) {
                error = std::string(name) + (type ? " needs 1 to 4" : " needs 0 to 2") + ", not " +
                        std::string(value);
                return false;
            }
            (type ? options.dailyType : options.dailyLevel) = value[0] - '0';
        } else if (name == "--export") {
            options.exportTo = value;
        } else if (name == "--import") {
            options.importFrom = value;
        } else if (name == "--home") {
            options.home = value;
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--screenshot") {
            options.screenshot = value;
        } else if (name == "--replay") {
            options.replay = value;
        } else if (name == "--seed") {
            if (!parseSeed(value, options.seed)) {
                error =
                    "--seed needs a whole number from 1 to 4294967295, not " + std::string(value);
                return false;
            }
        } else {  // --scale
            if (!parseScale(value, options.scale)) {
                error = "--scale needs a whole number from 1 to " + std::to_string(LargestScale) +
                        ", not " + std::string(value);
                return false;
            }
        }
    }
    // With --help or --version clashing options are let through, since hostMain prints its text
    // and ends before it uses them. An unknown option or a bad value has already failed above,
    // even beside --help.
    return options.help || options.version || checkHostChoice(options, windowOptionGiven, error);
}

// The ranges and defaults in this text are typed in, not taken from LargestScale or the checks
// above, so a changed limit or a new option must be carried over by hand. hostMain writes it to
// stdout for --help and to stderr after a bad command line.
const char* hostUsage()
{
    return "usage: orbshift [options]\n"
           "  --headless          run without a window or sound, on a virtual clock\n"
           "  --home DIR          keep the saved state in DIR\n"
           "  --script FILE|-     headless input, one step a line (- reads standard input):\n"
           "                      tap X Y, type TEXT, wait MS, close; key NAME (a letter,\n"
           "                      escape, enter, space, tab, backspace, up, down, left,\n"
           "                      right, home, end, pageup, pagedown, f1, f10, alt,\n"
           "                      menu; shift+, ctrl+, alt+ before it hold those);\n"
           "                      hover X Y (the pointer moves, no button held); outside\n"
           "                      (a click beside the screen); minimise; restore\n"
           "  --screenshot FILE.png  write the screen when the program ends (with\n"
           "                      --headless, --scale N enlarges it N times)\n"
           "  --trace             print one line per finished move\n"
           "  --trace-cursor      print a line whenever the keyboard cursor shows, moves\n"
           "                      or hides (cursor TARGET X Y, cursor hidden)\n"
           "  --daily             the next new game is today's challenge: the contest's\n"
           "                      board of the day, the same for every player (one\n"
           "                      ranked try a day; orbshift-contest-submit --daily sends\n"
           "                      it); the only option with which the game uses the network\n"
           "  --name NAME         the name its game is to rank under, asked for with the\n"
           "                      try so that a name another player holds is refused\n"
           "                      before the game (by default the last daily game's)\n"
           "  --daily-type N      its game type: 1 Unicolor (the default) to 4 Advanced Mix\n"
           "  --daily-level N     its level: 0 Novice (the default), 1 Expert, 2 Master\n"
           "  --server URL        the contest server --daily asks (default as built)\n"
           "  --replay FILE       show the game of a replay file (replays/ in the saved\n"
           "                      state's folder keeps one for each top-ten entry), at the\n"
           "                      game's own speed; nothing is saved\n"
           "  --seed N            start the next new game from seed N (1 to 4294967295),\n"
           "                      so that two players get the same first board\n"
           "  --scale N           window pixels per screen pixel at start (1 to 8; less\n"
           "                      when the desktop is too small); by default the window\n"
           "                      is as it was left, or about two thirds of the desktop\n"
           "  --fullscreen        start in full screen (F11 toggles; F2 shows the\n"
           "                      statistics beside the game)\n"
           "  --stats             print the statistics of the saved state's games\n"
           "  --export FILE       write the saved state, statistics and replays to FILE\n"
           "  --import FILE       merge such a file into the saved state (the store as it\n"
           "                      was is kept as registry.before-import)\n"
           "  --version           show the program's version\n"
           "  -h, --help          show this text\n"
           "\n"
           "Keys: the arrows show and move a cursor on the title's buttons and the\n"
           "launchers, Home and End go to the ends of a side, Enter or Space taps;\n"
           "F10, the Menu key or Alt opens the Game menu, Alt+G and Alt+H Game and\n"
           "Help, F1 the game's rules; in menus the arrows, Enter and Escape; in\n"
           "dialogs Tab, Shift+Tab, the arrows, Space, Enter and Escape.\n"
           "\n"
           "The saved state (options, top-ten tables, the game in progress) lives in\n"
           "$XDG_DATA_HOME/orbshift, usually ~/.local/share/orbshift; --home DIR or the\n"
           "ORBSHIFT_HOME variable put it elsewhere.\n"
           "orbshift-verify FILE... checks replays and prints their results.\n";
}

}  // namespace device
