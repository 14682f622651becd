// The device as a whole: its screen, its host, starting and stopping its services.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/api/clock.h"
#include "platform/api/gapi.h"
#include "platform/api/resources.h"
#include "platform/api/shell.h"
#include "platform/api/trace.h"
#include "platform/api/warning.h"
#include "platform/device/core/host_access.h"
#include "platform/device/core/hot_keys.h"
#include "platform/device/core/icon_image.h"
#include "platform/device/core/input.h"
#include "platform/device/core/launch.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/window_list.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/gdi/objects.h"
#include "platform/device/host.h"
#include "platform/device/instance/instance.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/screen.h"
#include "platform/device/shell/shell_start.h"
#include "platform/device/start.h"
#include "platform/device/system/system.h"
#include "platform/device/test_hooks.h"

namespace device {

namespace {

// Brings the device up and down around one host and one screen, and writes its trace lines. The
// host has to be set first, since starting reaches it through host(), which aborts without one. A
// start begins with a full reset, and that reset begins with a stop, so a run inherits neither
// windows nor queued messages from the run before.
constexpr unsigned ProgramIconGroup = 101;

// Not owned: nothing here deletes it, and a reset leaves it set, so the host must outlive its use.
Host* currentHost = nullptr;
bool tracing = false;

void showProgramIcon()
{
    const HRSRC resource =
        FindResourceW(programInstance(), MAKEINTRESOURCEW(ProgramIconGroup), RT_GROUP_ICON);
    const auto* data = static_cast<const std::uint8_t*>(LoadResource(programInstance(), resource));
    IconImage icon;
    // Missing or undecodable icon data leaves the host's icon as it was.
    if (data != nullptr &&
        decodeIconGroup(data, SizeofResource(programInstance(), resource), icon)) {
        host().setIcon(icon.rgba.data(), icon.width, icon.height);
    }
}

}  // namespace

Screen& screen()
{
    static Screen surface = {};
    return surface;
}

void setHost(Host* newHost) { currentHost = newHost; }

bool hasHost() { return currentHost != nullptr; }

Host& host()
{
    if (currentHost == nullptr) {
        warning::line("the device was used before its host was set");
        std::abort();
    }
    return *currentHost;
}

void resetDevice()
{
    // Windows go before the drawing objects and the screen are reset, so none is left to use them
    // afterwards.
    stopDevice();
    // The shell's dialogs, menus and bars are records of its windows: they
    // went with them.
    gdi::resetObjects();
    clearHotKeys();
    setFrameBufferOverride(nullptr, nullptr);
    GXCloseDisplay();
    system::reset();
    std::memset(&screen(), 0, sizeof(Screen));
    // Puts the generator back to its starting seed, so each run draws the same sequence until the
    // program seeds it.
    crt::srand(1);
}

void startDevice(const StartOptions& options, const LaunchOptions& launch)
{
    resetDevice();
    // Tracing and the launch options are set only after the reset, because stopDevice clears both.
    tracing = options.trace;
    setLaunch(launch);
    // A watching launch opens no store and starts no instance.
    if (!launch.watching) {
        openStore(options.storeFolder);
        instance::start(options.storeFolder);
    }
    // The flag is up only while the shell starts, so classes registered later, by the program, are
    // not taken for the device's own.
    setRegisteringDeviceClasses(true);
    startShell();
    setRegisteringDeviceClasses(false);
    showProgramIcon();
    showStoreNotice();
}

void showStoreNotice()
{
    std::wstring notice = takeStoreNotice();
    if (!notice.empty()) {
        // Before the program's first window: the player reads it first.
        MessageBoxW(nullptr, notice.c_str(), L"Saved progress", MB_OK | MB_ICONINFORMATION);
    }
}

void stopDevice()
{
    // Nothing is announced while the device goes down.
    setForegroundListener(nullptr);
    // Windows are destroyed while the store is still open, and the queue is cleared after them, so
    // messages posted during their destruction are dropped too.
    destroyAllWindows();
    instance::stop();
    closeStore();
    clearQueue();
    clearWindowList();
    resetInput();
    setLaunch({});
    tracing = false;
}

}  // namespace device

namespace trace {

// hasHost() is tested first because host() aborts when none is set, and tracing may be asked about
// before that.
bool enabled() { return device::tracing || (device::hasHost() && device::host().readsTrace()); }

void readerLine(const char* text)
{
    if (device::hasHost()) {
        device::host().traced(text);
    }
}

void line(const char* text)
{
    // The host gets the line even when tracing to standard output is off.
    readerLine(text);
    if (!device::tracing) {
        return;
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace trace
