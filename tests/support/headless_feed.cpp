/*
 * Answers the headless host each time it asks for input. Events that are due come first, then a
 * wait for the next scheduled one; a step runs only when no event is scheduled and the device is
 * waiting for input. With nothing left to give, the test fails and the host is told that input is
 * done.
 */
#include "tests/support/headless_feed.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

namespace device {

void HeadlessFeed::at(std::uint64_t time, const InputEvent& event)
{
    // Inserting before the first later event keeps events with equal times in the order they were
    // added: a new 5 in 5, 5, 9 becomes the third.
    auto later = std::find_if(scheduled.begin(), scheduled.end(),
                              [&](const Scheduled& s) { return s.time > time; });
    scheduled.insert(later, {time, event});
}

void HeadlessFeed::whenWaiting(std::function<void()> step) { steps.push_back(std::move(step)); }

InputFeed::Next HeadlessFeed::next(HeadlessHost& host)
{
    if (!scheduled.empty() && scheduled.front().time <= host.virtualTime()) {
        while (!scheduled.empty() && scheduled.front().time <= host.virtualTime()) {
            host.push(scheduled.front().event);
            scheduled.pop_front();
        }
        return {Next::Kind::Delivered};
    }
    if (!scheduled.empty()) {
        return {Next::Kind::WaitUntil, scheduled.front().time};
    }
    if (!host.waitingForInput()) {
        // The device is not waiting for input, so no step may run yet; the largest time means that
        // the feed sets no deadline of its own.
        return {Next::Kind::WaitUntil, std::numeric_limits<std::uint64_t>::max()};
    }
    if (!steps.empty()) {
        // Taken off the queue before it runs, because a step may open a message box whose own loop
        // calls next() again. That inner call must find the following step, not this one.
        const std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
        // A step that only looks at the screen leaves no input, and the host is told so.
        return {host.hasPendingInput() ? Next::Kind::Delivered : Next::Kind::Stepped};
    }
    ADD_FAILURE() << "the device waits for input that no test gives";
    return {Next::Kind::Done};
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
