/*
 * Runs a program on a headless host in the calling process and gathers how it ended. When the
 * program idles, the host asks a feed for input: StepFeed looks at the current step's condition,
 * lets virtual time pass while it is false, and then performs the step's action on the host. A
 * step that cannot be done ends the run by throwing RunStopped. The running host is kept in one
 * global pointer, so runs must not overlap or nest.
 */
#include "platform/host/headless/driver.h"

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <optional>

#include "codings/utf8.h"
#include "platform/device/run.h"

namespace driver {

namespace {

// Virtual time between two looks at a condition while the program waits.
constexpr std::uint32_t PollMs = 10;

// Set by run() just before the program starts and cleared after it returns. runningHost()
// dereferences it unchecked, so it may be called only during a run.
device::HeadlessHost* currentHost = nullptr;

// Steps count from 1 in messages: index 0 named "menu" gives: step 1 "menu".
std::string describe(std::size_t index, const Step& step)
{
    return "step " + std::to_string(index + 1) + " \"" + step.name + "\"";
}

// Keeps its place between calls, because the host asks again after each wait and each batch of
// input.
class StepFeed final : public device::InputFeed {
public:
    explicit StepFeed(const std::vector<Step>& list) : steps(list) {}

    Next next(device::HeadlessHost& host) override
    {
        while (position < steps.size()) {
            const Step& step = steps[position];
            if (!startedAt) {
                // The time allowed runs from the first look at this step, not from the start of
                // the run.
                startedAt = host.virtualTime();
            }
            if (step.until && !step.until()) {
                // The condition is tried first, so one that comes true at the very limit still
                // passes. A wait begun at 200 with 60000 ms allowed fails at the first look at
                // 60200 or later.
                if (host.virtualTime() - *startedAt >= step.withinMs) {
                    throw device::RunStopped{
                        1, describe(position, step) + " was not reached within " +
                               std::to_string(step.withinMs) + " ms of virtual time"};
                }
                return {Next::Kind::WaitUntil, host.virtualTime() + PollMs};
            }
            // The step counts as done before its action runs, so reached() is already past it if
            // the action throws; hence the position - 1 below.
            ++position;
            startedAt.reset();
            // An action that queued no input falls through to the next step at the same virtual
            // time.
            if (perform(position - 1, step, host)) {
                return {Next::Kind::Delivered};
            }
        }
        return {Next::Kind::Done};
    }

    // The first step not yet done, or the count when all are.
    std::size_t reached() const { return position; }

private:
    // True when the action queued input.
    static bool perform(std::size_t index, const Step& step, device::HeadlessHost& host)
    {
        const Action& action = step.then;
        switch (action.kind) {
        case Action::Kind::Tap: host.tap(action.x, action.y); return true;
        case Action::Kind::Type: {
            const auto characters = codings::decodeUtf8(action.text);
            if (!characters) {
                throw device::RunStopped{1,
                                         describe(index, step) + ": the text is not valid UTF-8"};
            }
            host.type(*characters);
            // Empty text queues nothing, so the feed goes straight on to the next step.
            return !characters->empty();
        }
        case Action::Kind::Close: host.close(); return true;
        case Action::Kind::Key: host.key(action.key, action.modifiers); return true;
        case Action::Kind::Hover: host.hover(action.x, action.y); return true;
        case Action::Kind::Outside: host.clickOutside(); return true;
        case Action::Kind::Minimise: host.minimise(); return true;
        case Action::Kind::Restore: host.restore(); return true;
        case Action::Kind::Suspend: host.suspend(); return true;
        case Action::Kind::Call:
            // A function may queue input itself (a tap on a control found at run time).
            action.function();
            return host.hasPendingInput();
        case Action::Kind::Nothing: return false;
        }
        return false;
    }

    // Held by reference: the caller's list must outlive the feed and stay unchanged during the
    // run.
    const std::vector<Step>& steps;
    std::size_t position = 0;
    std::optional<std::uint64_t> startedAt;  // when the current step's wait began
};

// A store folder of its own for a run, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orbshift-run-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so the pattern must be a
        // writable string.
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // The overload with an error code is used because a throw from a destructor would end the
        // process.
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string path;
};

Action ofKind(Action::Kind kind)
{
    Action action;
    action.kind = kind;
    return action;
}

}  // namespace

Action tap(int x, int y)
{
    Action action = ofKind(Action::Kind::Tap);
    action.x = x;
    action.y = y;
    return action;
}

Action type(std::string text)
{
    Action action = ofKind(Action::Kind::Type);
    action.text = std::move(text);
    return action;
}

Action close() { return ofKind(Action::Kind::Close); }

Action call(std::function<void()> function)
{
    Action action = ofKind(Action::Kind::Call);
    action.function = std::move(function);
    return action;
}

Action key(int virtualKey, unsigned modifiers)
{
    Action action = ofKind(Action::Kind::Key);
    action.key = virtualKey;
    action.modifiers = modifiers;
    return action;
}

Action hover(int x, int y)
{
    Action action = ofKind(Action::Kind::Hover);
    action.x = x;
    action.y = y;
    return action;
}

Action clickOutside() { return ofKind(Action::Kind::Outside); }
Action minimise() { return ofKind(Action::Kind::Minimise); }
Action restore() { return ofKind(Action::Kind::Restore); }
Action suspend() { return ofKind(Action::Kind::Suspend); }

namespace {

// Runs the program on a headless host fed by `feed`; `ended` checks the feed
// once the entry point has returned and gives the failure, if any.
RunResult run(const device::Program& program, device::InputFeed& feed, const RunOptions& options,
              const std::function<std::string()>& ended)
{
    // Declared before the host, so it is destroyed after it, and the folder lasts until the host
    // is gone.
    std::optional<TemporaryFolder> temporary;
    std::string folder = options.storeFolder;
    if (folder.empty()) {
        folder = temporary.emplace().path;
    }
    device::HeadlessHost host(&feed);
    currentHost = &host;
    device::RunOptions start;
    start.start = {folder, options.trace};
    start.traceCursor = options.traceCursor;
    const device::RunEnd end = device::runProgram(host, program, start);
    currentHost = nullptr;

    RunResult result;
    result.exitCode = end.status;
    // A stopped run gives its own reason; the feed is asked for one only when the entry point
    // returned by itself.
    result.failure = end.stopped.empty() ? ended() : end.stopped;
    // The device's screen, not the one at the close: the tests look at what
    // the program left.
    const auto& pixels = device::screen().pixels;
    // The rows lie one after another in memory, so the whole screen is copied as one range, in the
    // order that RunResult::pixel() indexes.
    result.screen.assign(&pixels[0][0], &pixels[0][0] + sizeof pixels / sizeof pixels[0][0]);
    result.sounds = host.sounds();
    result.virtualTime = host.virtualTime();
    return result;
}

}  // namespace

RunResult runProgram(const device::Program& program, const std::vector<Step>& steps,
                     const RunOptions& options)
{
    StepFeed feed(steps);
    return run(program, feed, options, [&]() -> std::string {
        // Steps left over mean that the program returned too early: with three steps and one done,
        // the failure names step 2.
        if (feed.reached() < steps.size()) {
            return "the program ended before " + describe(feed.reached(), steps[feed.reached()]);
        }
        return {};
    });
}

RunResult runScript(const device::Program& program, std::vector<device::ScriptStep> script,
                    const RunOptions& options)
{
    device::ScriptFeed feed(std::move(script));
    // A script has no conditions to miss, so a program that ends before its last step is no
    // failure here.
    return run(program, feed, options, [] { return std::string(); });
}

device::HeadlessHost& runningHost() { return *currentHost; }

}  // namespace driver
