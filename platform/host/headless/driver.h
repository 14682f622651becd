// End-to-end runs for tests: the real program on the headless host in the
// test process, driven by steps of "wait until <condition>, then <action>".
// Each run takes the program it runs: its entry point and resource table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/program.h"
#include "platform/device/screen.h"
#include "platform/device/start.h"
#include "platform/host/headless/headless_host.h"

namespace driver {

struct Action {
    enum class Kind {
        Nothing,
        Tap,
        Type,
        Close,
        Call,
        Key,
        Hover,
        Outside,
        Minimise,
        Restore,
        Suspend
    };
    Kind kind = Kind::Nothing;
    int x = 0;
    int y = 0;
    int key = 0;             // virtual key
    unsigned modifiers = 0;  // MOD_* held around the key
    std::string text;        // UTF-8
    std::function<void()> function;
};
Action tap(int x, int y);
Action type(std::string text);
Action close();
// Runs the function at the idle point, e.g. to look at the screen mid-run.
Action call(std::function<void()> function);
// The desktop's input, as the headless host's script steps of the same names give it.
Action key(int virtualKey, unsigned modifiers = 0);
Action hover(int x, int y);
Action clickOutside();
Action minimise();
Action restore();
// The host may end the program without a close (a page hidden).
Action suspend();

constexpr std::uint32_t DefaultStepBoundMs = 60000;

struct Step {
    std::string name;             // for the failure message
    std::function<bool()> until;  // checked at every idle point; null: at once
    Action then;
    std::uint32_t withinMs = DefaultStepBoundMs;  // virtual time the condition may take
};

struct RunOptions {
    std::string storeFolder;  // empty: a fresh folder, removed after the run
    bool trace = false;
    bool traceCursor = false;  // the keyboard cursor's `cursor` lines
    device::LaunchOptions launch{};  // a seed or a daily challenge; no replay to watch
};

struct RunResult {
    int exitCode = 0;     // the entry point's result, or a stopped run's status (as main exits)
    std::string failure;  // empty when every step ran and the program ended
    std::vector<device::SoundCue> sounds;
    std::uint64_t virtualTime = 0;  // when the program ended
    // The screen as the program left it, rows top-down.
    std::vector<std::uint16_t> screen;
    std::uint16_t pixel(int x, int y) const
    {
        return screen[static_cast<std::size_t>(y * device::ScreenWidth + x)];
    }
};

// Starts the device with the program's resources, runs its entry point until
// it returns, and stops the device. Once the steps are done the program is
// closed when it waits for input, as a script's end does.
RunResult runProgram(const device::Program& program, const std::vector<Step>& steps,
                     const RunOptions& options = {});

// The same with the input of a headless script, as --script gives it.
RunResult runScript(const device::Program& program, std::vector<device::ScriptStep> script,
                    const RunOptions& options = {});

// The host of the run in progress, for conditions and actions.
device::HeadlessHost& runningHost();

}  // namespace driver
