/*
 * Plays the user and the clock to a program without real waiting. When the program idles with
 * nothing queued, the feed queues events, names the virtual time to go on to, or reports that it
 * is done; pollEvent() then hands the events out in the order they were queued. A done feed leads
 * to a Close, and a program that runs on past the grace time after it is stopped by an exception.
 * New input clears both times that this ending is measured from.
 */
#include "platform/host/headless/headless_host.h"

#include <algorithm>

#include "platform/api/gapi.h"
#include "platform/api/windows.h"

namespace device {

namespace {

// The input of a step other than a wait.
void deliverStep(HeadlessHost& host, const ScriptStep& step)
{
    switch (step.kind) {
    case ScriptStep::Kind::Tap: host.tap(step.x, step.y); break;
    case ScriptStep::Kind::Type: host.type(step.text); break;
    case ScriptStep::Kind::Close: host.close(); break;
    case ScriptStep::Kind::Key: host.key(step.key, step.modifiers); break;
    case ScriptStep::Kind::Hover: host.hover(step.x, step.y); break;
    case ScriptStep::Kind::Outside: host.clickOutside(); break;
    case ScriptStep::Kind::Minimise: host.minimise(); break;
    case ScriptStep::Kind::Restore: host.restore(); break;
    case ScriptStep::Kind::Wait: break;
    }
}

}  // namespace

InputFeed::Next SilentFeed::next(HeadlessHost& host)
{
    if (host.waitingForInput()) {
        return {Next::Kind::Done};
    }
    // The largest time there is, so a timed idle() always ends at its own deadline.
    return {Next::Kind::WaitUntil, ~std::uint64_t{0}};
}

InputFeed::Next ScriptFeed::next(HeadlessHost& host)
{
    while (position < steps.size()) {
        const ScriptStep& step = steps[position];
        if (step.kind != ScriptStep::Kind::Wait) {
            deliverStep(host, step);
            ++position;
            return {Next::Kind::Delivered};
        }
        if (!waitEnd) {
            // Fixed at the first look, so that the program's short idles do not stretch the wait:
            // 500 ms begun at 120 end at 620, however often the feed is asked.
            waitEnd = host.virtualTime() + step.milliseconds;
        }
        if (host.virtualTime() < *waitEnd) {
            return {Next::Kind::WaitUntil, *waitEnd};
        }
        waitEnd.reset();
        ++position;
    }
    return {Next::Kind::Done};
}

void HeadlessHost::idle(std::uint32_t milliseconds)
{
    takeOutsideClose();
    const bool waitsForever = milliseconds == WaitForever;
    waitsForInput = waitsForever;
    const std::uint64_t deadline = clock + milliseconds;
    // Reading the flag also clears it, so one wake() ends one wait. With input pending the flag is
    // not read and stays set for a later idle().
    while (pending.empty() && !woken.exchange(false)) {
        const InputFeed::Next next =
            feed != nullptr ? feed->next(*this) : InputFeed::Next{InputFeed::Next::Kind::Done};
        switch (next.kind) {
        case InputFeed::Next::Kind::Delivered: break;
        case InputFeed::Next::Kind::Stepped: return;
        case InputFeed::Next::Kind::WaitUntil:
            // At clock 100, idle(20) with a feed waiting until 500 stops at 120, and the next
            // idle() asks again. Had the feed said 110, the clock would go to 110 and the feed be
            // asked once more.
            if (!waitsForever && next.time >= deadline) {
                clock = deadline;
                return;
            }
            // A feed may name a time already past; the clock must not run backwards.
            clock = std::max(clock, next.time);
            break;
        case InputFeed::Next::Kind::Done: finish(waitsForever, deadline); return;
        }
    }
}

// Called on each idle() with a done feed, in two stages: before the close it waits for a moment to
// send one, after it the grace runs down.
void HeadlessHost::finish(bool waitsForever, std::uint64_t deadline)
{
    if (!closedAt) {
        // A program that never waits for input (the demo plays on and on)
        // is closed all the same once it has run on for the grace time.
        if (!doneAt) {
            doneAt = clock;
        }
        const std::uint64_t limit = *doneAt + CloseGraceMs;
        // With the feed done at 1000 the limit is 31000: timed idles pass as usual until one would
        // reach it, and the close comes at 31000. A wait for input is closed at once.
        if (!waitsForever && deadline < limit) {
            clock = deadline;
            return;
        }
        clock = waitsForever ? clock : limit;
        close();
        return;
    }
    const std::uint64_t limit = *closedAt + CloseGraceMs;
    if (!waitsForever && deadline < limit) {
        clock = deadline;
        return;
    }
    // A closed program that waits for input again gets nothing more, so the clock jumps to the
    // limit and the run stops.
    clock = std::max(clock, limit);
    throw RunStopped{3, "the program did not end within " + std::to_string(CloseGraceMs / 1000) +
                            " s of virtual time after it was closed"};
}

bool HeadlessHost::pollEvent(InputEvent& event)
{
    // Asked here too, so that a program which polls without idling still gets the close.
    takeOutsideClose();
    if (pending.empty()) {
        return false;
    }
    event = pending.front();
    pending.pop_front();
    return true;
}

void HeadlessHost::playSound(const std::uint8_t* /*wave*/, std::size_t size, unsigned resourceId)
{
    cues.push_back({resourceId, now(), size});
}

void HeadlessHost::setIcon(const std::uint32_t* rgba, int width, int height)
{
    shownIcon =
        RecordedIcon{width, height, std::vector<std::uint32_t>(rgba, rgba + width * height)};
}

void HeadlessHost::tap(int x, int y)
{
    InputEvent event{InputEvent::Kind::PointerDown};
    event.x = x;
    event.y = y;
    push(event);
    event.kind = InputEvent::Kind::PointerUp;
    push(event);
}

void HeadlessHost::type(std::u32string_view text)
{
    for (const char32_t character : text) {
        InputEvent event{InputEvent::Kind::Text};
        event.character = character;
        push(event);
    }
}

void HeadlessHost::key(int virtualKey, unsigned modifiers)
{
    struct Modifier {
        unsigned bit;
        int key;
    };
    static constexpr Modifier Modifiers[] = {
        {MOD_SHIFT, VK_SHIFT}, {MOD_CONTROL, VK_CONTROL}, {MOD_ALT, VK_MENU}};
    InputEvent event{InputEvent::Kind::KeyDown};
    for (const Modifier& modifier : Modifiers) {
        if ((modifiers & modifier.bit) != 0) {
            event.key = modifier.key;
            push(event);
            // A modifier counts as held only after its own press. Shift and Control around A give:
            // Shift down with none, Control down with Shift, A down and up with both, Shift up
            // with Control, Control up with none.
            event.modifiers |= modifier.bit;
        }
    }
    event.key = virtualKey;
    push(event);
    event.kind = InputEvent::Kind::KeyUp;
    push(event);
    for (const Modifier& modifier : Modifiers) {
        if ((modifiers & modifier.bit) != 0) {
            event.modifiers &= ~modifier.bit;
            event.key = modifier.key;
            push(event);
        }
    }
}

void HeadlessHost::hover(int x, int y)
{
    InputEvent event{InputEvent::Kind::PointerMove};
    event.x = x;
    event.y = y;
    push(event);
}

void HeadlessHost::clickOutside()
{
    InputEvent event{InputEvent::Kind::PointerDown};
    event.x = -1;
    event.y = -1;
    push(event);
}

void HeadlessHost::minimise() { push(InputEvent{InputEvent::Kind::FocusLost}); }
void HeadlessHost::restore() { push(InputEvent{InputEvent::Kind::FocusGained}); }
void HeadlessHost::suspend() { push(InputEvent{InputEvent::Kind::Suspend}); }

void HeadlessHost::close()
{
    // Only the first close takes the picture; later ones may find the windows already gone.
    if (!closingScreen) {
        closingScreen = screen();
    }
    push(InputEvent{InputEvent::Kind::Close});
    // Must come after push(), which clears closedAt.
    closedAt = clock;
}

void HeadlessHost::takeOutsideClose()
{
    if (outsideClose != nullptr && outsideClose()) {
        // Without a feed, idle() takes the input as done, so no further steps follow the close.
        feed = nullptr;
        close();
    }
}

void HeadlessHost::push(const InputEvent& event)
{
    pending.push_back(event);
    closedAt.reset();
    doneAt.reset();
}

}  // namespace device
