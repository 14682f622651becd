#include "platform/device/core/input.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/api/gapi.h"
#include "platform/api/windows.h"
#include "platform/device/core/key_cursor.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/window_list.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/screen.h"
#include "platform/device/shell/menu_bar.h"

namespace device {

namespace {

struct InputState {
    bool stylusDown = false;
    HWND stylusWindow = nullptr;     // the window that got the stylus down
    unsigned heldKeys = 0;           // modifiers as of the last event taken from the host
    unsigned currentKeys = 0;        // modifiers of the input message taken from the queue last
    HWND focusBeforeLoss = nullptr;  // the focus window when the host lost the focus
    bool outOfSight = false;         // the host window is minimised (the page hidden)
    bool altAlone = false;           // Alt went down and no other key since
    bool suspendRequested = false;   // a Suspend came and was not yet handed on
};

InputState& state()
{
    static InputState input;
    return input;
}

unsigned modifierOf(int key)
{
    switch (key) {
    case VK_SHIFT: return MOD_SHIFT;
    case VK_CONTROL: return MOD_CONTROL;
    case VK_MENU: return MOD_ALT;
    default: return 0;
    }
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const InputEvent& event)
{
    if (window != nullptr) {
        postInputMessage(window, message, wParam, lParam, {event.x, event.y}, state().heldKeys);
    }
}

LPARAM clientPoint(HWND window, const InputEvent& event)
{
    RECT client = {};
    clientRectOnScreen(window, &client);
    return MAKELPARAM(event.x - client.left, event.y - client.top);
}

// The window a tap at the point is for: taps on a disabled window (or one
// inside a disabled window) are dropped.
HWND tapTarget(const InputEvent& event)
{
    const HWND under = windowAt(event.x, event.y);
    const Window* window = findWindow(under);
    return (window != nullptr && acceptsInput(*window)) ? under : nullptr;
}

// Keys go to the window holding the capture (an open popup menu), else to
// the focus window, else to the foreground window.
HWND keyTarget()
{
    if (GetCapture() != nullptr) {
        return GetCapture();
    }
    return GetFocus() != nullptr ? GetFocus() : GetForegroundWindow();
}

void postPointer(HWND window, UINT message, WPARAM wParam, const InputEvent& event)
{
    if (window != nullptr) {
        post(window, message, wParam, clientPoint(window, event), event);
    }
}

bool onScreen(const InputEvent& event)
{
    return event.x >= 0 && event.x < ScreenWidth && event.y >= 0 && event.y < ScreenHeight;
}

void routeStylus(const InputEvent& event)
{
    InputState& input = state();
    const HWND capture = GetCapture();
    switch (event.kind) {
    case InputEvent::Kind::PointerDown:
        // A press beside the screen reaches only the capture (an open
        // popup menu closes on it); no release follows it.
        if (!onScreen(event)) {
            postPointer(capture, WM_LBUTTONDOWN, MK_LBUTTON, event);
            break;
        }
        input.stylusDown = true;
        input.stylusWindow = capture != nullptr ? capture : tapTarget(event);
        postPointer(input.stylusWindow, WM_LBUTTONDOWN, MK_LBUTTON, event);
        break;
    case InputEvent::Kind::PointerMove:
        // Without the stylus down only the capture (an open popup menu)
        // follows the pointer.
        if (input.stylusDown) {
            postPointer(capture != nullptr ? capture : input.stylusWindow, WM_MOUSEMOVE, MK_LBUTTON,
                        event);
        } else if (capture != nullptr) {
            postPointer(capture, WM_MOUSEMOVE, 0, event);
        }
        break;
    case InputEvent::Kind::PointerUp:
        if (input.stylusDown) {
            postPointer(capture != nullptr ? capture : input.stylusWindow, WM_LBUTTONUP, 0, event);
        }
        input.stylusDown = false;
        input.stylusWindow = nullptr;
        break;
    default: break;
    }
}

void routePointer(const InputEvent& event)
{
    if (event.kind != InputEvent::Kind::PointerUp) {
        keyCursorPointer({event.x, event.y},
                         event.kind == InputEvent::Kind::PointerDown && onScreen(event));
    }
    routeStylus(event);
}

// The tap the keyboard cursor makes: the stylus down and up at the point.
void tapAt(POINT point)
{
    InputEvent event{InputEvent::Kind::PointerDown};
    event.x = point.x;
    event.y = point.y;
    routeStylus(event);
    event.kind = InputEvent::Kind::PointerUp;
    routeStylus(event);
}

void routeWheel(const InputEvent& event)
{
    constexpr int Limit = std::numeric_limits<SHORT>::max() / WHEEL_DELTA;
    const int notches = std::clamp(event.wheel, -Limit, Limit);
    post(tapTarget(event), WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
         MAKELPARAM(event.x, event.y), event);
}

// The keys the main window does not see while it takes them: the menu keys,
// and Escape, which hands the keyboard back to the host's surroundings.
bool topLevelKey(const InputEvent& event, bool down)
{
    InputState& input = state();
    const bool altAlone = input.altAlone;
    input.altAlone = down && event.key == VK_MENU;
    if (!mainWindowTakesKeys()) {
        return false;
    }
    const unsigned held = input.heldKeys & ~modifierOf(event.key);
    if (!down || event.key == VK_MENU) {
        // Alt alone opens the menu when it is let go.
        return !down && event.key == VK_MENU && altAlone && !event.keyboardLost &&
               shell::openMenuFromKeys(mainWindow(), VK_MENU, 0);
    }
    if (event.key == VK_ESCAPE && held == 0) {
        keyCursorPointer({}, false);
        host().leaveKeyboard();
        return true;
    }
    return shell::openMenuFromKeys(mainWindow(), event.key, held);
}

void routeKey(const InputEvent& event)
{
    InputState& input = state();
    const bool down = event.kind == InputEvent::Kind::KeyDown;
    input.heldKeys = event.modifiers;
    if (down) {
        input.heldKeys |= modifierOf(event.key);
    } else {
        input.heldKeys &= ~modifierOf(event.key);
    }
    // lParam: a repeat count of one; a release also sets the previous-state
    // and transition bits.
    if (topLevelKey(event, down)) {
        return;
    }
    if (down && mainWindowTakesKeys()) {
        bool tap = false;
        POINT point{};
        if (keyCursorKey(event.key, input.heldKeys, tap, point)) {
            if (tap) {
                tapAt(point);
            }
            return;
        }
    }
    const LPARAM flags = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    post(keyTarget(), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(event.key), flags, event);
}

// The host window out of sight (minimised, the page hidden) reaches the
// device as the focus window's loss of the focus, and nothing drawn shows;
// when it is back the focus returns and every window is painted anew.
void routeFocus(bool gained)
{
    InputState& input = state();
    if (!gained) {
        if (GetFocus() != nullptr) {
            input.focusBeforeLoss = GetFocus();
        }
        SetFocus(nullptr);
        input.outOfSight = true;
        return;
    }
    if (input.focusBeforeLoss != nullptr && GetFocus() == nullptr) {
        SetFocus(input.focusBeforeLoss);
    }
    input.focusBeforeLoss = nullptr;
    if (input.outOfSight) {
        input.outOfSight = false;
        repaintEveryWindow();
    }
}

}  // namespace

void routeInput(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp: routePointer(event); break;
    case InputEvent::Kind::Wheel: routeWheel(event); break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: routeKey(event); break;
    case InputEvent::Kind::Text:
        post(keyTarget(), WM_CHAR, static_cast<WPARAM>(event.character), 1, event);
        break;
    case InputEvent::Kind::Close:
        // Without a main window nothing would save or end the program: end
        // the message loop instead.
        if (mainWindow() != nullptr) {
            PostMessageW(mainWindow(), WM_CLOSE, 0, 0);
        } else {
            PostQuitMessage(0);
        }
        break;
    case InputEvent::Kind::FocusLost:
    case InputEvent::Kind::FocusGained:
        routeFocus(event.kind == InputEvent::Kind::FocusGained);
        break;
    case InputEvent::Kind::Suspend: state().suspendRequested = true; break;
    case InputEvent::Kind::TargetTap: {
        POINT point{};
        if (mainWindowTakesKeys() && keyCursorTarget(event.key, point)) {
            tapAt(point);
        }
        break;
    }
    }
}

bool takeSuspendRequest() { return std::exchange(state().suspendRequested, false); }

bool hostOutOfSight() { return state().outOfSight; }

bool mainWindowTakesKeys() { return mainWindow() != nullptr && keyTarget() == mainWindow(); }

void setCurrentKeyState(unsigned keyState) { state().currentKeys = keyState; }
unsigned currentKeyState() { return state().currentKeys; }
void resetInput()
{
    state() = InputState{};
    resetKeyCursor();
}

}  // namespace device

SHORT GetKeyState(int virtualKey)
{
    const unsigned modifier = device::modifierOf(virtualKey);
    return (modifier & device::currentKeyState()) != 0 ? std::numeric_limits<SHORT>::min() : 0;
}
