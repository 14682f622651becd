// Input for the headless host in tests that drive the device themselves:
// events due at given virtual times, and steps run each time the device
// waits for input (inside a dialog's loop, say). Waiting with nothing left
// to give fails the test, and the host then closes the program, so that a
// loop that would hang ends instead.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/host/headless/headless_host.h"

namespace device {

class HeadlessFeed final : public InputFeed {
public:
    // The event arrives when the virtual clock reaches `time`.
    void at(std::uint64_t time, const InputEvent& event);
    // Runs once the device next waits for input with nothing pending; the
    // step may push input on the host or look at the screen.
    void whenWaiting(std::function<void()> step);
    bool stepsLeft() const { return !steps.empty(); }

    Next next(HeadlessHost& host) override;

private:
    struct Scheduled {
        std::uint64_t time;
        InputEvent event;
    };
    std::deque<Scheduled> scheduled;  // in time order
    std::deque<std::function<void()>> steps;
};

InputEvent pointer(InputEvent::Kind kind, int x, int y);
InputEvent key(InputEvent::Kind kind, int virtualKey, unsigned modifiers = 0);

}  // namespace device
