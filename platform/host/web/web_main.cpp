// The program in a web page: reads the page's query, opens the store in
// local storage, brings up the device on the web host (or on the headless
// host with `headless=1`) and runs the game's WinMain.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/winmain.h"
#include "platform/device/screen.h"
#include "platform/device/services.h"
#include "platform/host/web/page.h"
#include "platform/host/web/page_store.h"
#include "platform/host/web/web_host.h"
#include "resources/resource_table.h"

namespace {

constexpr int ExitUsage = 2;

int runWinMain()
{
    wchar_t commandLine[] = L"";
    try {
        return WinMain(device::programInstance(), nullptr, commandLine, SW_SHOW);
    } catch (const device::RunStopped& stop) {
        std::fprintf(stderr, "orbshift: %s\n", stop.reason.c_str());
        return stop.exitStatus;
    }
}

}  // namespace

int main()
{
    const device::PageOptions options = device::pageOptions();
    std::vector<device::ScriptStep> steps;
    std::string error;
    if (!device::parsePageScript(options.script, steps, error)) {
        std::fprintf(stderr, "orbshift: %s\n", error.c_str());
        orbshift_ended(ExitUsage);
        return ExitUsage;
    }
    device::ScriptFeed feed(std::move(steps));
    std::unique_ptr<device::Host> host;
    if (options.headless) {
        host = std::make_unique<device::PageHeadlessHost>(&feed);
    } else {
        host = std::make_unique<device::WebHost>();
    }
    const std::string folder = device::openPageStore(options.home);
    device::setHost(host.get());
    device::installResources(programResources());
    device::startDevice({folder, options.trace});
    const int status = runWinMain();
    // What the player last saw, as the headless host's screenshot shows it.
    const auto* headless = dynamic_cast<const device::PageHeadlessHost*>(host.get());
    const device::Screen* atClose = headless != nullptr ? headless->inner().screenAtClose() : nullptr;
    device::showScreen(atClose != nullptr ? *atClose : device::screen(), true);
    device::stopDevice();
    device::setHost(nullptr);
    orbshift_ended(status);
    return status;
}
