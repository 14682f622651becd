// Starting and stopping the device. A run of a program does both in its
// order (run.h); the device itself and tests that drive it include this too;
// the game never does. What each service group
// offers the others is in its own folder (core/windows_state.h,
// gdi/font_metrics.h, registry/store_access.h, instance/instance.h,
// shell/shell_start.h); the hooks only tests use are in test_hooks.h.
#pragma once

#include <string>
#include <vector>

#include "platform/api/resource_table.h"
#include "platform/api/types.h"

namespace device {

// The table stays the caller's and must outlive the device's use of it.
void installResources(const ResourceTable& table);

struct StartOptions {
    std::string storeFolder;  // folder of the registry store and the instance lock
    bool trace = false;       // --trace: trace::line writes to standard output
};
// What a run is started with besides its store (platform/api/launch.h).
struct LaunchOptions {
    // --replay: the replay to show; such a run opens no store and takes no
    // instance lock.
    std::vector<BYTE> replayToWatch;
    bool watching = false;
    DWORD sharedSeed = 0;  // --seed: the next new game's seed, 0 for none
};
// Order: host set, resources installed, then startDevice (runProgram
// keeps it). It brings the
// device back to its program-start state (resetDevice), opens the store,
// claims the instance lock, starts the shell (bars) and shows the store's
// notice (takeStoreNotice) in a message box.
void startDevice(const StartOptions& options, const LaunchOptions& launch = {});
// Everything but the host and the installed resources as at program start:
// no window, class, message, GDI object, hot key, store or instance lock;
// a blank screen, the frame buffer closed, the random generator as if seeded
// with 1. The dialog font, once loaded, stays: it is only read.
void resetDevice();
// Destroys every remaining window (the program's own get no more messages:
// it has ended), closes the store and the instance lock.
void stopDevice();

// The module handle of the program's resources (the game's appInstance).
HINSTANCE programInstance();

}  // namespace device
