/*
 * Drives the device with a simulated clock and a list of timed input events, and records the
 * sounds, the icon and the idle calls it receives. Idling moves the clock no further than the
 * front event, and polling then hands out events that are due. Both look at the front alone, so
 * insertion has to keep the list in time order. The object is the device's host from construction
 * to destruction.
 */
#include "tests/platform/core/test_host.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace device {

TestHost::TestHost() { setHost(this); }

TestHost::~TestHost() { setHost(nullptr); }

void TestHost::idle(std::uint32_t milliseconds)
{
    idleCalls.push_back(milliseconds);
    // Input already due ends the idle at once, with the clock unchanged, until pollEvent takes it.
    if (!events.empty() && events.front().time <= clock) {
        return;
    }
    if (milliseconds == WaitForever && events.empty()) {
        ADD_FAILURE() << "the device waits for input that never comes";
        push({InputEvent::Kind::Close});
        return;
    }
    const std::uint32_t end =
        milliseconds == WaitForever ? events.front().time : clock + milliseconds;
    // From clock 100, idle(50) stops at 120 if an event is due then, and otherwise at 150.
    clock = events.empty() ? end : std::min(end, events.front().time);
}

bool TestHost::pollEvent(InputEvent& event)
{
    if (events.empty() || events.front().time > clock) {
        return false;
    }
    event = events.front().event;
    events.pop_front();
    return true;
}

void TestHost::playSound(const std::uint8_t* /*wave*/, std::size_t size, unsigned resourceId)
{
    sounds.push_back({resourceId, size});
}

void TestHost::setIcon(const std::uint32_t* rgba, int width, int height)
{
    iconWidth = width;
    iconHeight = height;
    iconTopLeft = rgba[0];
}

void TestHost::pushAt(std::uint32_t time, const InputEvent& event)
{
    // Inserting before the first strictly later event keeps events of equal time in the order
    // pushed; a tap's press relies on this to precede its release.
    auto later = std::find_if(events.begin(), events.end(),
                              [&](const Scheduled& s) { return s.time > time; });
    events.insert(later, {time, event});
}

void TestHost::tap(int x, int y)
{
    push(pointer(InputEvent::Kind::PointerDown, x, y));
    push(pointer(InputEvent::Kind::PointerUp, x, y));
}

InputEvent pointer(InputEvent::Kind kind, int x, int y)
{
    InputEvent event{kind};
    event.x = x;
    event.y = y;
    return event;
}

InputEvent key(InputEvent::Kind kind, int virtualKey, unsigned modifiers)
{
    InputEvent event{kind};
    event.key = virtualKey;
    event.modifiers = modifiers;
    return event;
}

}  // namespace device
