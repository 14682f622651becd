/*
 * Runs a command for a program against a host. runCommand installs the host, resources and key
 * targets before it starts the device, then undoes this once the command returns or the host stops
 * the run; runProgram passes the program's entry point as the command.
 */
#include "platform/device/run.h"

#include "platform/api/windows.h"
#include "platform/device/key_cursor.h"

namespace device {

RunEnd runCommand(Host& programHost, const Program& program, const RunOptions& options,
                  const std::function<int()>& command)
{
    setHost(&programHost);
    installResources(*program.resources);
    setKeyTargets(program.keyTargets);
    traceKeyCursor(options.traceCursor);
    RunEnd end;
    try {
        // The host may stop the run here already: a notice at the start waits for input.
        startDevice(options.start, options.launch);
        end.status = command();
    } catch (const RunStopped& stop) {
        end.status = stop.exitStatus;
        end.stopped = stop.reason;
    }
    // Chosen before stopDevice, while the device's screen still holds the last picture; the host's
    // own screen at close goes first if it has one.
    end.shown = programHost.screenAtClose() != nullptr ? programHost.screenAtClose() : &screen();
    stopDevice();
    traceKeyCursor(false);
    setKeyTargets(nullptr);
    setHost(nullptr);
    return end;
}

RunEnd runProgram(Host& programHost, const Program& program, const RunOptions& options)
{
    return runCommand(programHost, program, options, [&program] {
        wchar_t commandLine[] = L"";
        return program.entry(programInstance(), nullptr, commandLine, SW_SHOW);
    });
}

}  // namespace device
