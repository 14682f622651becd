// A program's main on the page: reads the page's query, opens the store in
// local storage, brings up the device on the web host (or on the headless
// host with `headless=1`) and runs the program's entry point.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/warning.h"
#include "platform/api/windows.h"
#include "platform/device/run.h"
#include "platform/host/main.h"
#include "platform/host/options.h"
#include "platform/host/web/page.h"
#include "platform/host/web/page_store.h"
#include "platform/host/web/web_host.h"

namespace {

constexpr int ExitUsage = 2;

// A headless run, which any link can start, never touches the player's store.
device::PageStoreKind storeKind(const device::PageOptions& options)
{
    if (!options.headless) {
        return device::PageStoreKind::Player;
    }
    return options.home.empty() ? device::PageStoreKind::HeadlessInMemory
                                : device::PageStoreKind::HeadlessNamed;
}

// The challenge of the page's "Daily game", which only the page's own
// scripts set: no address starts one. A replay watched plays none.
void takePageChallenge(device::LaunchOptions& launch)
{
    std::uint32_t fields[5] = {};
    if (orbshift_take_challenge(fields) == 0 || launch.watching) {
        return;
    }
    if (fields[0] == 0 || fields[2] < 1 || fields[2] > 4 || fields[3] > 2) {
        warning::line("the daily challenge is not a game this program plays: ignored");
        return;
    }
    launch.challenge = {fields[0], fields[1], static_cast<BYTE>(fields[2]),
                        static_cast<BYTE>(fields[3]), fields[4]};
    launch.challengeEnded = [](const std::vector<BYTE>& replay) {
        orbshift_challenge_ended(replay.data(), static_cast<int>(replay.size()));
    };
}

// A progress file the page took for import goes into the store before the
// program reads it, so that the run plays with what was merged (the page
// ended the run before, which saved the game in progress).
void importPendingProgress(const device::SavedStateCommands& commands)
{
    const int size = orbshift_import_size();
    if (size < 0 || commands.importProgress == nullptr) {
        return;
    }
    std::vector<BYTE> file(static_cast<std::size_t>(size));
    orbshift_import_bytes(file.data());
    std::string message;
    commands.importProgress(file, message);
    orbshift_imported(message.c_str());
}

}  // namespace

// The page has no command line: its query takes the place of the options.
int device::hostMain(int /*argc*/, char** /*argv*/, const Program& program)
{
    PageOptions options = pageOptions();
    if (!options.headless && (!options.script.empty() || options.trace || !options.home.empty())) {
        // No link may drive a player's game or reach another store; a
        // replay to show and a seed to share touch neither.
        warning::line("script=, trace= and home= are for headless=1 runs only: ignored");
        PageOptions kept;
        kept.replay = options.replay;
        kept.seed = options.seed;
        options = kept;
    }
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parsePageScript(options.script, steps, error)) {
        warning::line(error);
        orbshift_ended(ExitUsage);
        return ExitUsage;
    }
    RunOptions run;
    run.start.trace = options.trace;
    run.traceCursor = options.traceCursor;
    LaunchOptions& launch = run.launch;
    launch.watching = !options.replay.empty();
    if (launch.watching && !decodeBase64Url(options.replay, launch.replayToWatch)) {
        warning::line("the replay in the address is not base64url");
        orbshift_ended(ExitUsage);
        return ExitUsage;
    }
    // A bad shared seed is told of and left out: the game plays as usual.
    if (!options.seed.empty() && !parseSeed(options.seed, launch.sharedSeed)) {
        warning::line("#seed= needs a whole number from 1 to 4294967295, not " + options.seed);
    }
    takePageChallenge(launch);
    ScriptFeed feed(std::move(steps));
    SilentFeed untilShown;
    std::unique_ptr<Host> host;
    if (options.headless) {
        // A replay shown without a script runs to its end, as on the desktop.
        const bool silent = launch.watching && options.script.empty();
        host = std::make_unique<PageHeadlessHost>(silent ? static_cast<InputFeed*>(&untilShown)
                                                         : &feed);
    } else {
        host = std::make_unique<WebHost>(launch.watching);
    }
    if (!launch.watching) {
        run.start.storeFolder = openPageStore(storeKind(options), options.home);
    }
    // The program's run, after an import the page asked for.
    const RunEnd end = runCommand(*host, program, run, [&program, &launch] {
        if (!launch.watching) {
            importPendingProgress(program.savedState);
        }
        wchar_t commandLine[] = L"";
        return program.entry(programInstance(), nullptr, commandLine, SW_SHOW);
    });
    if (!end.stopped.empty()) {
        warning::line(end.stopped);
    }
    showScreen(*end.shown, true);
    const int status = end.status;
    orbshift_ended(status);
    return status;
}
