// A program's main: reads the host options, brings up the device on the
// chosen host and runs the program's entry point.
#include "platform/host/main.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/replay_folder.h"
#include "platform/api/warning.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/run.h"
#include "platform/device/system/system.h"
#include "platform/host/daily/daily_client.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/screenshot.h"
#include "platform/host/options.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/signals/closing_signals.h"

namespace {

// A run that fails ends with 1; 2 is for a request that cannot be taken up: bad options, a script
// that does not load, or a saved-state command for a program without saved state.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The host the options ask for; null after telling the user why there is none.
std::unique_ptr<device::Host> makeHost(const device::HostOptions& options,
                                       device::TableRows (*statsTable)(),
                                       std::unique_ptr<device::InputFeed>& feed, int& status)
{
    // `feed` belongs to the caller and HeadlessHost gets only a bare pointer to it, so it must
    // outlive the host. It stays null for a window. `status` is written only when null is
    // returned.
    if (options.headless) {
        std::vector<device::ScriptStep> steps;
        std::string error;
        if (!options.script.empty() && !device::loadScript(options.script, steps, error)) {
            warning::line(error);
            status = ExitUsage;
            return nullptr;
        }
        // A replay shown without a script runs to its end, then the run ends.
        if (!options.replay.empty() && options.script.empty()) {
            feed = std::make_unique<device::SilentFeed>();
        } else {
            feed = std::make_unique<device::ScriptFeed>(std::move(steps));
        }
        return std::make_unique<device::HeadlessHost>(feed.get(), device::takeSignalledClose);
    }
    std::string error;
    std::unique_ptr<device::SdlHost> host = device::SdlHost::open(
        {options.scale, options.fullscreen, device::windowSettingsPath(), statsTable}, error);
    if (host == nullptr) {
        warning::line(error);
        status = ExitFailure;
    }
    return host;
}

// The file's bytes, at most `limit`; false after telling the user why there
// are none.
bool readWholeFile(const std::string& path, std::size_t limit, const char* what,
                   std::vector<BYTE>& bytes)
{
    std::string text;
    std::string problem;
    if (device::system::readFile(path, limit, text, problem) != device::system::ReadResult::Read) {
        warning::line(std::string("cannot read the ") + what + " " + path +
                      (problem.empty() ? "" : ": " + problem));
        return false;
    }
    // A read that succeeds with more than `limit` bytes is refused here with its own message;
    // `bytes` is set only when both checks have passed.
    if (text.size() > limit) {
        warning::line(std::string("the ") + what + " " + path + " is too long to be one");
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// Columns as wide as their widest cell, two spaces apart; the first two
// and the last left-aligned, the numbers between right-aligned.
void printTable(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length: the widths grow to the longest row, and a shorter row simply
        // ends early.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::string padding(widths[column] - row[column].size(), ' ');
            // The last column is that of the longest row, not of this one. In a table of five
            // columns, cells 0, 1 and 4 are padded after their text and cells 2 and 3 before it,
            // so a "7" in a numeric column 3 wide prints as two spaces and "7".
            const bool leftAligned = column < 2 || column + 1 == widths.size();
            line += (column == 0 ? "" : "  ") +
                    (leftAligned ? row[column] + padding : padding + row[column]);
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        std::printf("%s\n", line.c_str());
    }
}

// Whether the file would lie in the folder or below it, links followed.
bool liesIn(const std::string& file, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The file need not exist yet, so the folder it would go into is resolved rather than the file
    // itself; weakly_canonical also accepts a path whose tail is missing.
    const fs::path place = fs::weakly_canonical(fs::absolute(file, error).parent_path(), error);
    const fs::path within = fs::weakly_canonical(fs::absolute(folder, error), error);
    // An empty folder path has no parts to differ in, so without this test the comparison below
    // would find every file inside it.
    if (error || within.empty()) {
        return false;
    }
    // The paths are compared part by part, not as text: with the folder /d/store, the place
    // /d/store/replays matches all of the folder's parts and lies inside, while /d/store2 differs
    // at the last one and does not.
    const auto [ends, _] = std::mismatch(within.begin(), within.end(), place.begin(), place.end());
    return ends == within.end();
}

// Runs inside runCommand and gives the exit status. At most one command is set, as the option
// checks refuse two, so whatever is neither --stats nor --export is taken as the import.
int carryOutCommand(const device::HostOptions& options, const device::SavedStateCommands& commands,
                    const std::vector<BYTE>& imported)
{
    if (options.stats) {
        printTable(commands.statsTable());
        return 0;
    }
    std::string message;
    if (!options.exportTo.empty()) {
        // The store or a file beside it replaced would be taken for damage.
        const std::string folder = device::defaultStoreFolder(options.home);
        if (liesIn(options.exportTo, folder)) {
            warning::line("cannot export into the saved state's own folder " + folder +
                          ": give a file elsewhere");
            return ExitFailure;
        }
        // The export is built whole in memory before the target is touched, so one that fails
        // leaves an older file there as it was.
        std::vector<BYTE> file;
        if (!commands.exportProgress(file, message)) {
            warning::line(message);
            return ExitFailure;
        }
        if (device::system::replaceFile(options.exportTo, std::string(file.begin(), file.end())) ==
            device::system::WriteResult::Failed) {
            warning::line("cannot write " + options.exportTo);
            return ExitFailure;
        }
        return 0;
    }
    const bool accepted = commands.importProgress(imported, message);
    if (!accepted) {
        warning::line(message + " (" + options.importFrom + ")");
        return ExitFailure;
    }
    std::printf("%s\n", message.c_str());
    return 0;
}

// --stats, --export, --import: on the device, without a window or input.
int runSavedStateCommand(const device::HostOptions& options, const device::Program& program)
{
    const device::SavedStateCommands& commands = program.savedState;
    // All three are required even though one is called, so carryOutCommand can use whichever it
    // needs without a null check.
    if (commands.statsTable == nullptr || commands.exportProgress == nullptr ||
        commands.importProgress == nullptr) {
        warning::line("this program keeps no saved state");
        return ExitUsage;
    }
    std::vector<BYTE> imported;
    // Read before runCommand, so a file that cannot be read ends the run before the device is
    // brought up.
    if (!options.importFrom.empty() &&
        !readWholeFile(options.importFrom, device::MaxProgressFileSize, "progress file",
                       imported)) {
        return ExitFailure;
    }
    device::HeadlessHost host;
    device::RunOptions run;
    run.start.storeFolder = device::defaultStoreFolder(options.home);
    const device::RunEnd end = device::runCommand(
        host, program, run, [&] { return carryOutCommand(options, commands, imported); });
    if (!end.stopped.empty()) {
        warning::line(end.stopped);
        return ExitFailure;
    }
    return end.status;
}

// The name a daily game is asked for under: the one given, else the last
// daily attempt's; none when neither is known.
std::string dailyName(const device::HostOptions& options, const std::string& folder)
{
    if (!options.dailyName.empty()) {
        return options.dailyName;
    }
    // Having no kept attempt is not an error here: the reason goes into `none` and is dropped, and
    // the empty name says that none is known.
    daily::KeptAttempt last;
    std::string none;
    return daily::readAttempt(folder, last, none) ? last.name : std::string();
}

// Today's challenge of the options' type and level, with an attempt at it
// begun on the contest server; none, after one line saying why, when the
// server cannot give them or refuses the name: the game is then played as
// without --daily.
launch::Challenge todaysChallenge(const device::HostOptions& options)
{
    const std::string folder = daily::settingsFolder();
    std::string problem;
    const std::string key = daily::playerKey(folder, problem);
    daily::Attempt attempt;
    // The chain stops at the first failure, which leaves its reason in `problem`. The order
    // matters: the key is needed to begin an attempt, and only a begun attempt can be kept. One
    // that cannot be kept is not played as the daily challenge either.
    if (key.empty() ||
        !daily::startAttempt(options.server.empty() ? ORBSHIFT_CONTEST_SERVER : options.server, key,
                             dailyName(options, folder), options.dailyType, options.dailyLevel,
                             attempt, problem) ||
        !daily::keepAttempt(folder, attempt, problem)) {
        warning::line(problem + "; the next game is not the daily challenge");
        return {};
    }
    const std::string under = attempt.name.empty() ? "" : " under the name " + attempt.name;
    std::printf("orbshift: the next new game is daily challenge %lu%s: %s\n",
                static_cast<unsigned long>(attempt.challenge.id), under.c_str(),
                attempt.note.c_str());
    // Output that does not go to a terminal is usually held in a buffer; the flush brings this
    // line out before the game runs.
    std::fflush(stdout);
    return attempt.challenge;
}

}  // namespace

int device::hostMain(int argc, char** argv, const Program& program)
{
    device::catchClosingSignals();
    device::HostOptions options;
    std::string error;
    if (!device::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), options,
                                  error)) {
        warning::line(error + " (see --help)");
        std::fputs(device::hostUsage(), stderr);
        return ExitUsage;
    }
    if (options.help) {
        std::fputs(device::hostUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("orbshift %s\n", ORBSHIFT_VERSION);
        return 0;
    }
    // These commands end here, before makeHost, so they open no window and load no script.
    if (device::runsSavedStateCommand(options)) {
        return runSavedStateCommand(options, program);
    }
    int status = 0;
    // Declared before `host` so that it is destroyed after it, as the headless host is given a
    // pointer to it.
    std::unique_ptr<device::InputFeed> feed;
    std::unique_ptr<device::Host> host =
        makeHost(options, program.savedState.statsTable, feed, status);
    if (host == nullptr) {
        return status;
    }
    device::RunOptions run;
    run.launch.sharedSeed = options.seed;
    // The host comes first, so a window that does not open or a bad script ends the run before an
    // attempt is begun on the server. --daily with --replay is refused among the options, so an
    // unreadable replay cannot use up an attempt.
    if (options.daily) {
        run.launch.challenge = todaysChallenge(options);
    }
    run.launch.watching = !options.replay.empty();
    if (run.launch.watching && !readWholeFile(options.replay, replay_folder::MaxFileSize, "replay",
                                              run.launch.replayToWatch)) {
        return ExitFailure;
    }
    // A watched replay gets an empty store folder in place of the saved state's, whatever --home
    // says.
    run.start = {run.launch.watching ? std::string() : device::defaultStoreFolder(options.home),
                 options.trace};
    run.traceCursor = options.traceCursor;
    const device::RunEnd end = device::runProgram(*host, program, run);
    if (!end.stopped.empty()) {
        warning::line(end.stopped);
    }
    status = end.status;
    // The screenshot is tried after a stopped run too. Failing to write it gives 1 only when the
    // run was not stopped; otherwise the run's own status stands.
    if (!options.screenshot.empty() && !device::writeScreenshot(options.screenshot, *end.shown, error,
                                                                device::screenshotScale(options))) {
        warning::line("cannot write the screenshot " + options.screenshot + ": " + error);
        status = end.stopped.empty() ? ExitFailure : status;
    }
    return status;
}
