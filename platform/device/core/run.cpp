#include "platform/device/run.h"

#include "platform/api/windows.h"
#include "platform/device/key_cursor.h"

namespace device {

RunEnd runProgram(Host& programHost, const Program& program, const RunOptions& options)
{
    setHost(&programHost);
    installResources(*program.resources);
    setKeyTargets(program.keyTargets);
    traceKeyCursor(options.traceCursor);
    RunEnd end;
    wchar_t commandLine[] = L"";
    try {
        // The host may stop the run here already: a notice at the start waits for input.
        startDevice(options.start, options.launch);
        if (options.beforeEntry) {
            options.beforeEntry();
        }
        end.status = program.entry(programInstance(), nullptr, commandLine, SW_SHOW);
    } catch (const RunStopped& stop) {
        end.status = stop.exitStatus;
        end.stopped = stop.reason;
    }
    end.shown = programHost.screenAtClose() != nullptr ? programHost.screenAtClose() : &screen();
    stopDevice();
    traceKeyCursor(false);
    setKeyTargets(nullptr);
    setHost(nullptr);
    return end;
}

}  // namespace device
