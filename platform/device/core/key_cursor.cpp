#include "platform/device/key_cursor.h"

#include <cstdio>
#include <string>

#include "platform/api/gapi.h"
#include "platform/api/windows.h"
#include "platform/device/core/input.h"
#include "platform/device/core/key_cursor.h"
#include "platform/device/core/window_list.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/screen.h"

namespace device {

namespace {

constexpr const char* HiddenLine = "cursor hidden";

struct CursorState {
    bool shown = false;
    int target = 0;                      // in `shownIn`
    const KeyTarget* shownIn = nullptr;  // the targets it rested in last
    POINT at{};                          // their centre, screen pixels
    bool tapped = false;                 // the stylus went down since the start
    POINT lastTap{};                     // screen pixels
    std::string traced = HiddenLine;     // the trace's last line
};

struct Cursor {
    KeyTargetsNow targets = nullptr;  // the program's, for the whole process
    bool tracing = false;
    CursorState state;
};

Cursor& cursor()
{
    static Cursor keyCursor;
    return keyCursor;
}

KeyTargets currentTargets()
{
    return cursor().targets != nullptr ? cursor().targets() : KeyTargets{nullptr, 0};
}

RECT onScreen(const RECT& client)
{
    RECT window{};
    clientRectOnScreen(mainWindow(), &window);
    return {client.left + window.left, client.top + window.top, client.right + window.left,
            client.bottom + window.top};
}

POINT centre(const RECT& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The target nearest a screen point (its centre's distance).
int nearestTarget(const KeyTargets& targets, POINT point)
{
    int nearest = 0;
    long best = -1;
    for (int i = 0; i < targets.count; ++i) {
        const POINT c = centre(onScreen(targets.targets[i].rect));
        const long dx = c.x - point.x;
        const long dy = c.y - point.y;
        const long distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The target a key leads to from target `index`; `index` itself when it leads nowhere.
int neighbour(const KeyTargets& targets, int index, int key)
{
    const KeyTarget& from = targets.targets[index];
    short next = -1;
    switch (key) {
    case VK_LEFT: next = from.left; break;
    case VK_RIGHT: next = from.right; break;
    case VK_UP: next = from.up; break;
    case VK_DOWN: next = from.down; break;
    case VK_HOME: next = from.home; break;
    case VK_END: next = from.end; break;
    default: break;
    }
    return next >= 0 && next < targets.count ? next : index;
}

bool walks(int key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME ||
           key == VK_END;
}

// The target the cursor rests on in these targets: the one it showed last,
// or the nearest to it when the program's screen changed meanwhile.
int restingTarget(const KeyTargets& targets)
{
    const CursorState& state = cursor().state;
    return targets.targets == state.shownIn && state.target < targets.count
               ? state.target
               : nearestTarget(targets, state.at);
}

void restOn(const KeyTargets& targets, int target)
{
    CursorState& state = cursor().state;
    state.target = target;
    state.shownIn = targets.targets;
    state.at = centre(onScreen(targets.targets[target].rect));
}

// Shown, and the host draws it: the main window takes the keys and is in sight.
bool drawn(const KeyTargets& targets)
{
    return cursor().state.shown && targets.count > 0 && mainWindowTakesKeys() && !hostOutOfSight();
}

// The line of what the host draws, written when it differs from the last.
void traceCursor()
{
    if (!cursor().tracing) {
        return;
    }
    CursorState& state = cursor().state;
    const KeyTargets targets = currentTargets();
    std::string line = HiddenLine;
    if (drawn(targets)) {
        const int target = restingTarget(targets);
        const POINT at = centre(onScreen(targets.targets[target].rect));
        line = "cursor " + std::to_string(target) + " " + std::to_string(at.x) + " " +
               std::to_string(at.y);
    }
    if (line == state.traced) {
        return;
    }
    state.traced = line;
    // Beside the move trace on standard output, in order with its lines.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

void setKeyTargets(KeyTargetsNow targets) { cursor().targets = targets; }

void traceKeyCursor(bool on) { cursor().tracing = on; }

bool keyCursorKey(int key, unsigned modifiers, bool& tap, POINT& point)
{
    tap = false;
    const bool presses = key == VK_RETURN || key == VK_SPACE;
    const KeyTargets targets = currentTargets();
    if ((modifiers & (MOD_CONTROL | MOD_ALT)) != 0 || (!walks(key) && !presses) ||
        targets.count == 0) {
        return false;
    }
    CursorState& state = cursor().state;
    if (!state.shown) {
        // The first key shows it where the last tap was, or on the first target.
        state.shown = true;
        restOn(targets, state.tapped ? nearestTarget(targets, state.lastTap) : 0);
    } else {
        const int resting = restingTarget(targets);
        restOn(targets, resting);
        if (presses) {
            tap = true;
            point = state.at;
            return true;
        }
        restOn(targets, neighbour(targets, resting, key));
    }
    touchScreen();
    traceCursor();
    return true;
}

bool keyCursorTarget(int target, POINT& point)
{
    const KeyTargets targets = currentTargets();
    if (target < 0 || target >= targets.count) {
        return false;
    }
    CursorState& state = cursor().state;
    state.shown = true;
    restOn(targets, target);
    point = state.at;
    touchScreen();
    traceCursor();
    return true;
}

void keyCursorPointer(POINT point, bool pressed)
{
    CursorState& state = cursor().state;
    if (pressed) {
        state.tapped = true;
        state.lastTap = point;
    }
    if (state.shown) {
        state.shown = false;
        touchScreen();
        traceCursor();
    }
}

void followKeyCursor()
{
    const CursorState& state = cursor().state;
    if (!state.shown && (!cursor().tracing || state.traced == HiddenLine)) {
        return;
    }
    // The program's screen changed under it: it rests on the nearest target now.
    const KeyTargets targets = currentTargets();
    if (state.shown && targets.count > 0 && targets.targets != state.shownIn) {
        restOn(targets, restingTarget(targets));
    }
    traceCursor();
}

void resetKeyCursor() { cursor().state = CursorState{}; }

KeyCursor keyCursor()
{
    const KeyTargets targets = currentTargets();
    if (!drawn(targets)) {
        return {};
    }
    const int target = restingTarget(targets);
    return {true, onScreen(targets.targets[target].rect), target};
}

}  // namespace device
