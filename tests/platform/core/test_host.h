// A host for the core's tests: a clock moved by hand or by idle, input
// events delivered at given times, and a record of sounds and icons.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/device/host.h"

namespace device {

class TestHost : public Host {
public:
    struct Sound {
        unsigned resourceId;
        std::size_t size;
    };

    // Installs itself as the device's host for its lifetime.
    TestHost();
    ~TestHost() override;

    std::uint32_t now() override { return clock; }
    // Lets time pass up to the next scheduled event or `milliseconds`. Waiting
    // forever with nothing scheduled fails the test and closes the program,
    // so that a loop that would hang ends instead.
    void idle(std::uint32_t milliseconds) override;
    bool pollEvent(InputEvent& event) override;
    void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) override;
    void setIcon(const std::uint32_t* rgba, int width, int height) override;

    // Input pending at once, or arriving when the clock reaches `time`.
    void push(const InputEvent& event) { pushAt(clock, event); }
    void pushAt(std::uint32_t time, const InputEvent& event);
    void tap(int x, int y);

    std::uint32_t clock = 0;
    std::vector<std::uint32_t> idleCalls;
    std::vector<Sound> sounds;
    int iconWidth = 0;
    int iconHeight = 0;
    std::uint32_t iconTopLeft = 0;

private:
    struct Scheduled {
        std::uint32_t time;
        InputEvent event;
    };
    std::deque<Scheduled> events;  // in time order
};

InputEvent pointer(InputEvent::Kind kind, int x, int y);
InputEvent key(InputEvent::Kind kind, int virtualKey, unsigned modifiers = 0);

}  // namespace device
