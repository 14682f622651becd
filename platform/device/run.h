// One run of a program on the device: what every host's main, the test
// driver and the verifier call, so that the start-up has one order. Only
// those include this; the game never does.
#pragma once

#include <functional>
#include <string>

#include "platform/api/program.h"
#include "platform/device/host.h"
#include "platform/device/screen.h"
#include "platform/device/start.h"

namespace device {

struct RunOptions {
    StartOptions start;
    LaunchOptions launch;
    bool traceCursor = false;  // --trace-cursor: the keyboard cursor's `cursor` lines
};

struct RunEnd {
    // The entry point's result, or the status of a run the host stopped.
    int status = 0;
    // Why the host stopped the run (RunStopped); empty when the program ended.
    std::string stopped;
    // What the player last saw: the host's screen at the close, or the
    // device's as the program left it. Valid until the host goes or the
    // device starts again.
    const Screen* shown = nullptr;
};

// Sets the host, installs the program's resources and key targets, starts
// the device (startDevice), runs the entry point until it returns or the
// host stops the run, then stops the device and unsets all of it again.
RunEnd runProgram(Host& programHost, const Program& program, const RunOptions& options);
// The same run with `command` in place of the entry point (the saved-state
// commands: the device started on the program's store, no window shown);
// its result is the run's status.
RunEnd runCommand(Host& programHost, const Program& program, const RunOptions& options,
                  const std::function<int()>& command);

}  // namespace device
