// The headless host: no window and no sound device, a virtual clock that
// idle() advances at once, input from a feed (a script, or a test's steps).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/host.h"
#include "platform/device/screen.h"
#include "platform/host/headless/script.h"

namespace device {

class HeadlessHost;

// A sound cue as the program played it.
struct SoundCue {
    unsigned resourceId;
    std::uint32_t time;    // virtual milliseconds
    std::size_t size = 0;  // bytes of its wave
};

// The host window's icon as the device set it: 0xRRGGBBAA, rows top-down.
struct RecordedIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgba;
};

// What gives the headless host its input, asked at the program's idle point.
class InputFeed {
public:
    struct Next {
        enum class Kind {
            Delivered,  // input was queued on the host
            Stepped,    // a step ran without input: the device looks at its queue
            WaitUntil,  // nothing before virtual time `time`
            Done,       // nothing more, ever
        };
        Kind kind;
        std::uint64_t time = 0;
    };
    virtual ~InputFeed() = default;
    // Called with no input pending on the host.
    virtual Next next(HeadlessHost& host) = 0;
};

// Delivers a parsed script, step by step.
class ScriptFeed final : public InputFeed {
public:
    explicit ScriptFeed(std::vector<ScriptStep> script) : steps(std::move(script)) {}
    Next next(HeadlessHost& host) override;

private:
    std::vector<ScriptStep> steps;
    std::size_t position = 0;
    std::optional<std::uint64_t> waitEnd;  // of the wait step being run
};

// No input: time passes while the program runs on by itself (a replay
// shown or verified), and its first wait for input ends the feed, so that
// the program is then closed.
class SilentFeed final : public InputFeed {
public:
    Next next(HeadlessHost& host) override;
};

class HeadlessHost final : public Host {
public:
    // Virtual time the program may still run or wait once it was closed.
    static constexpr std::uint32_t CloseGraceMs = 30000;

    // Tells whether a close was asked from outside (a signal), once each.
    using CloseRequests = bool (*)();

    // Without a feed the program gets no input but the final close. A close
    // asked from outside is the feed's end: the program is closed at once.
    explicit HeadlessHost(InputFeed* input = nullptr, CloseRequests closeRequests = nullptr)
        : feed(input), outsideClose(closeRequests)
    {
    }

    std::uint32_t now() override { return static_cast<std::uint32_t>(clock); }
    // The virtual clock's date: the same on every run.
    std::uint32_t today() override { return VirtualDate; }
    static constexpr std::uint32_t VirtualDate = 20000101;
    // Lets virtual time pass until the feed delivers input, `milliseconds`
    // have passed or wake() was called. When the feed is done, sends Close as
    // soon as the program waits for input, or once it has run CloseGraceMs
    // without waiting; when it still runs CloseGraceMs after the last close,
    // throws RunStopped with status 3.
    void idle(std::uint32_t milliseconds) override;
    bool pollEvent(InputEvent& event) override;
    // Records the cue; there is nothing to hear.
    void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) override;
    // Records the icon; there is no window to show it.
    void setIcon(const std::uint32_t* rgba, int width, int height) override;
    // Counts the requests to come to the front.
    void raise() override { ++raises; }
    // Records whether an edit with the focus asks for text.
    void wantText(bool wanted) override { textWanted = wanted; }
    // Another thread (a second process's request) ends the wait in idle().
    void wake() override { woken = true; }

    // Input for the program, as the feeds deliver it.
    void push(const InputEvent& event);
    void tap(int x, int y);
    void type(std::u32string_view text);
    void close();
    // A key pressed and released, the modifier keys (MOD_*) held around it.
    void key(int virtualKey, unsigned modifiers = 0);
    // The pointer moved to (x, y) with no button held.
    void hover(int x, int y);
    // A click beside the screen (the black margin of a full screen): a press
    // off the screen and no release, as the desktop host gives it.
    void clickOutside();
    void minimise();
    void restore();
    // The host may be ended without a close, as a hidden page may: the
    // program saves as at a close and goes on.
    void suspend();

    std::uint64_t virtualTime() const { return clock; }
    bool hasPendingInput() const { return !pending.empty(); }
    // The screen when the program was first asked to close: what the player
    // last saw, before the windows went. Null until then.
    const Screen* screenAtClose() const override
    {
        return closingScreen ? &*closingScreen : nullptr;
    }
    // The program waits for input (GetMessageW), not for time to pass (Sleep):
    // a move or an animation has run to its end.
    bool waitingForInput() const { return waitsForInput; }
    const std::vector<SoundCue>& sounds() const { return cues; }
    // Null until the device set an icon.
    const RecordedIcon* icon() const { return shownIcon ? &*shownIcon : nullptr; }
    int raiseCount() const { return raises; }
    bool wantsText() const { return textWanted; }

private:
    // Done feed: closes the program or lets the grace after the close run out.
    void finish(bool waitsForever, std::uint64_t deadline);
    // Closes the program when a close was asked from outside.
    void takeOutsideClose();

    InputFeed* feed;
    CloseRequests outsideClose;
    std::uint64_t clock = 0;
    std::deque<InputEvent> pending;
    std::vector<SoundCue> cues;
    bool waitsForInput = false;
    bool textWanted = false;
    std::optional<Screen> closingScreen;
    std::optional<RecordedIcon> shownIcon;
    int raises = 0;
    std::atomic<bool> woken{false};
    std::optional<std::uint64_t> closedAt;  // the last close, unless input followed it
    std::optional<std::uint64_t> doneAt;    // when the feed was found done, since the last input
};

}  // namespace device
