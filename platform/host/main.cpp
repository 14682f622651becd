// A program's main: reads the host options, brings up the device on the
// chosen host and runs the program's entry point.
#include "platform/host/main.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/replay_folder.h"
#include "platform/api/warning.h"
#include "platform/api/windows.h"
#include "platform/device/key_cursor.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/screen.h"
#include "platform/device/start.h"
#include "platform/device/system/system.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/screenshot.h"
#include "platform/host/options.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/signals/closing_signals.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The host the options ask for; null after telling the user why there is none.
std::unique_ptr<device::Host> makeHost(const device::HostOptions& options,
                                       std::unique_ptr<device::InputFeed>& feed, int& status)
{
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
        {options.scale, options.fullscreen, device::windowSettingsPath()}, error);
    if (host == nullptr) {
        warning::line(error);
        status = ExitFailure;
    }
    return host;
}

// The replay file's bytes; false after telling the user why there are none.
bool readReplay(const std::string& path, std::vector<BYTE>& bytes)
{
    std::string text;
    std::string problem;
    if (device::system::readFile(path, replay_folder::MaxFileSize, text, problem) !=
        device::system::ReadResult::Read) {
        warning::line("cannot read the replay " + path);
        return false;
    }
    if (text.size() > replay_folder::MaxFileSize) {
        warning::line("the replay " + path + " is too long to be one");
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// The entry point's result, or the status of a headless run that could not go on.
int runEntryPoint(device::EntryPoint entry, bool& stopped)
{
    wchar_t commandLine[] = L"";
    try {
        return entry(device::programInstance(), nullptr, commandLine, SW_SHOW);
    } catch (const device::RunStopped& stop) {
        warning::line(stop.reason);
        stopped = true;
        return stop.exitStatus;
    }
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
    int status = 0;
    std::unique_ptr<device::InputFeed> feed;
    std::unique_ptr<device::Host> host = makeHost(options, feed, status);
    if (host == nullptr) {
        return status;
    }
    device::setHost(host.get());
    device::installResources(*program.resources);
    device::setKeyTargets(program.keyTargets);
    device::traceKeyCursor(options.traceCursor);
    device::LaunchOptions launch;
    launch.sharedSeed = options.seed;
    launch.watching = !options.replay.empty();
    if (launch.watching && !readReplay(options.replay, launch.replayToWatch)) {
        return ExitFailure;
    }
    const std::string folder =
        launch.watching ? std::string() : device::defaultStoreFolder(options.home);
    device::startDevice({folder, options.trace}, launch);
    bool stopped = false;
    status = runEntryPoint(program.entry, stopped);
    // What the player last saw: the screen when the program was closed, or
    // as the program left it when it ended by itself.
    const auto* headless = dynamic_cast<const device::HeadlessHost*>(host.get());
    const device::Screen& shown = headless != nullptr && headless->screenAtClose() != nullptr
                                      ? *headless->screenAtClose()
                                      : device::screen();
    if (!options.screenshot.empty() && !device::writeScreenshot(options.screenshot, shown, error,
                                                                device::screenshotScale(options))) {
        warning::line("cannot write the screenshot " + options.screenshot + ": " + error);
        status = stopped ? status : ExitFailure;
    }
    device::stopDevice();
    device::setHost(nullptr);
    return status;
}
