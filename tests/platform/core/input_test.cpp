// Host input as window messages: taps, the wheel, keys, accelerators, Close.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/api/gapi.h"
#include "platform/api/resources.h"
#include "platform/api/shell.h"
#include "platform/api/windows.h"
#include "platform/device/start.h"
#include "tests/platform/core/window_fixture.h"

namespace device {
namespace {

// Each test starts with four overlapping windows in screen coordinates. The main one spans y 26 to
// 320 and the bar covers its last 26 rows. The dialog lies inside the main window, and the
// button's rectangle is relative to the dialog, so on screen it starts at (20 + 10, 60 + 100) =
// (30, 160). The expected client coordinates below follow from these origins.
class InputTest : public WindowTest {
public:
    void SetUp() override
    {
        WindowTest::SetUp();
        main = create({0, 26, 240, 320});
        bar = create({0, 294, 240, 320}, WS_VISIBLE, WS_EX_TOPMOST);
        dialog = create({20, 60, 220, 200});
        button = create({10, 100, 90, 120}, WS_CHILD | WS_VISIBLE, 0, dialog);
        // Drops what creating the windows queued, so that the first next() of a test returns
        // input.
        takeQueue();
    }

    // The next queued message, which must exist.
    MSG next()
    {
        // Peeking does not wait, so a missing message fails the expectation and gives back a
        // zeroed MSG instead of blocking the test.
        MSG message = {};
        EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        return message;
    }

    // Public, because the cases below name them as &InputTest::button, which a derived test class
    // may not do with protected members.
    HWND main = nullptr;
    HWND bar = nullptr;
    HWND dialog = nullptr;
    HWND button = nullptr;
};

// Client coordinates are the tapped point less the window's screen origin: (50, 170) on the button
// at (30, 160) gives (20, 10), and (5, 250) on the main window at (0, 26) gives (5, 224).
TEST_F(InputTest, ATapGoesToTheTopmostWindowUnderItInClientCoordinates)
{
    struct Case {
        int x, y;
        HWND InputTest::*window;
        int clientX, clientY;
    };
    const Case cases[] = {
        {50, 170, &InputTest::button, 20, 10},  // a child before its parent
        {21, 61, &InputTest::dialog, 1, 1},
        {100, 300, &InputTest::bar, 100, 6},  // topmost, though made before the dialog
        {5, 250, &InputTest::main, 5, 224},
        {239, 319, &InputTest::bar, 239, 25},
    };
    for (const Case& c : cases) {
        // A tap queues a down and an up; both are taken here, so the next case starts with an
        // empty queue.
        host.tap(c.x, c.y);
        const MSG down = next();
        const MSG up = next();
        EXPECT_EQ(down.message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(down.hwnd, this->*c.window) << c.x << "," << c.y;
        EXPECT_EQ(down.wParam, MK_LBUTTON);
        EXPECT_EQ(down.lParam, MAKELPARAM(c.clientX, c.clientY)) << c.x << "," << c.y;
        // The message's pt stays in screen coordinates, unlike lParam.
        EXPECT_EQ(down.pt.x, c.x);
        EXPECT_EQ(up.message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(up.hwnd, down.hwnd);
    }
}

TEST_F(InputTest, TapsOnNothingOrHiddenWindowsFallThrough)
{
    // The button goes out of sight with its parent, so the same point now reaches the main window.
    ShowWindow(dialog, SW_HIDE);
    takeQueue();
    host.tap(50, 170);
    EXPECT_EQ(next().hwnd, main);
    next();
    // The main window starts at y 26, so y 10 is above every window.
    host.tap(100, 10);  // no window there
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(InputTest, DisabledWindowsGetNoTaps)
{
    // The main window also lies under (50, 170), but the tap must be swallowed, not passed down to
    // it. The last check tells the two apart: a tap that fell through would leave a second pair in
    // the queue.
    EnableWindow(dialog, FALSE);
    host.tap(50, 170);  // on the disabled dialog's button
    host.tap(5, 250);
    EXPECT_EQ(next().hwnd, main);
    next();
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(InputTest, TheCaptureWindowGetsEveryTapUntilReleased)
{
    SetCapture(button);
    host.tap(5, 250);
    MSG message = next();
    EXPECT_EQ(message.hwnd, button);
    // The point is left of the button, so x is 5 - 30 = -25, packed as 0xFFE7 in the low word. The
    // next check makes sure that its sign does not spill into the high word, where y stays 90.
    EXPECT_EQ(message.lParam, MAKELPARAM(5 - 30, 250 - 160));  // negative client coordinates
    EXPECT_EQ(static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(message.lParam))), 90);
    next();
    ReleaseCapture();
    host.tap(5, 250);
    EXPECT_EQ(next().hwnd, main);
}

// The move and the release happen over the main window at (5, 250) and (6, 251), yet the button
// gets both, without any call to SetCapture.
TEST_F(InputTest, MovesAndTheReleaseFollowTheWindowThatGotTheDown)
{
    host.push(pointer(InputEvent::Kind::PointerMove, 50, 170));  // stylus up: ignored
    host.push(pointer(InputEvent::Kind::PointerDown, 50, 170));
    host.push(pointer(InputEvent::Kind::PointerMove, 5, 250));
    host.push(pointer(InputEvent::Kind::PointerUp, 6, 251));
    // The down comes first, which shows that the move before it queued nothing.
    const MSG down = next();
    const MSG move = next();
    const MSG up = next();
    EXPECT_EQ(down.hwnd, button);
    EXPECT_EQ(move.message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(move.hwnd, button);
    EXPECT_EQ(move.lParam, MAKELPARAM(5 - 30, 250 - 160));
    EXPECT_EQ(up.hwnd, button);
    EXPECT_EQ(up.lParam, MAKELPARAM(6 - 30, 251 - 160));
}

TEST_F(InputTest, TheWheelGoesToTheWindowUnderThePoint)
{
    InputEvent wheel = pointer(InputEvent::Kind::Wheel, 50, 170);
    wheel.wheel = -2;
    host.push(wheel);
    const MSG message = next();
    EXPECT_EQ(message.hwnd, button);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_MOUSEWHEEL));
    // The high word is signed: two notches back are -2 times WHEEL_DELTA, so it must be read as a
    // SHORT.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(message.wParam)), -2 * WHEEL_DELTA);
    // Unlike a tap, the wheel carries screen coordinates, so the button's origin is not
    // subtracted.
    EXPECT_EQ(message.lParam, MAKELPARAM(50, 170));
}

// The character comes from the host's Text event alone: the test never calls TranslateMessage, and
// the WM_CHAR must sit between the key's down and up, in the order pushed.
TEST_F(InputTest, KeysAndTextGoToTheFocusWindow)
{
    SetFocus(button);
    takeQueue();
    host.push(key(InputEvent::Kind::KeyDown, VK_LEFT));
    InputEvent text{InputEvent::Kind::Text};
    text.character = U'\u00e9';
    host.push(text);
    host.push(key(InputEvent::Kind::KeyUp, VK_LEFT));
    MSG message = next();
    EXPECT_EQ(message.hwnd, button);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_LEFT));
    message = next();
    EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(message.wParam, 0xE9u);
    EXPECT_EQ(next().message, static_cast<UINT>(WM_KEYUP));
}

TEST_F(InputTest, TheHostsFocusLossTakesTheFocusAndItsReturnGivesItBack)
{
    SetFocus(button);
    forget();
    MSG message;
    host.push({InputEvent::Kind::FocusLost});
    // The peek makes the device handle the host's event. WM_KILLFOCUS is sent straight to the
    // procedure, so it shows in the log and not in the queue.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(received(button, WM_KILLFOCUS).size(), 1u);
    // The second loss finds no focus window and must not replace the remembered button with null.
    host.push({InputEvent::Kind::FocusLost});  // hidden twice: still given back
    host.push({InputEvent::Kind::FocusGained});
    // Back in sight, every window is painted anew.
    std::vector<HWND> painted;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
        painted.push_back(message.hwnd);
    }
    EXPECT_NE(std::find(painted.begin(), painted.end(), button), painted.end());
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(received(button, WM_SETFOCUS).size(), 1u);

    // A focus window gone while the host was away gets nothing.
    host.push({InputEvent::Kind::FocusLost});
    // Lets the loss take effect while the button still exists, so that it is the remembered window
    // when it is destroyed.
    PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    DestroyWindow(button);
    host.push({InputEvent::Kind::FocusGained});
    PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, CloseAsksTheMainWindowToClose)
{
    host.push({InputEvent::Kind::Close});
    const MSG message = next();
    EXPECT_EQ(message.hwnd, main);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_CLOSE));
    // The fixture's procedure passes WM_CLOSE on to DefWindowProcW, which destroys the window.
    DispatchMessageW(&message);
    EXPECT_FALSE(IsWindow(main));
    host.push({InputEvent::Kind::Close});  // nothing left to close: the loop ends
    MSG quit;
    EXPECT_EQ(GetMessageW(&quit, nullptr, 0, 0), FALSE);
}

// Events change the key state when their message is taken, not when they arrive. Shift has no key
// event of its own here, so its state can only come from the modifiers carried by the other keys.
// A key that is down reads as negative.
TEST_F(InputTest, KeyStateIsThatOfTheMessageTakenLast)
{
    host.push(key(InputEvent::Kind::KeyDown, VK_CONTROL, MOD_CONTROL));
    host.push(key(InputEvent::Kind::KeyDown, 'N', MOD_CONTROL | MOD_SHIFT));
    host.push(key(InputEvent::Kind::KeyUp, VK_CONTROL, MOD_SHIFT));
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);  // nothing taken yet
    next();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    next();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    next();
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
}

constexpr WORD NewGame = 40001;
constexpr WORD Demo = 40002;
const ACCEL accelerators[] = {
    {FVIRTKEY | FNOINVERT | FCONTROL, 'N', NewGame},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'D', Demo},
};
const ResourceEntry acceleratorEntries[] = {
    {9, nullptr, 208, accelerators, sizeof accelerators},
};

// Modifiers must match exactly: Ctrl+N translates, while N alone and Ctrl+Shift+N do not.
TEST_F(InputTest, CtrlNGivesItsCommandAndNAloneDoesNot)
{
    installResources({acceleratorEntries, 1});
    const HACCEL table = LoadAcceleratorsW(programInstance(), MAKEINTRESOURCEW(208));
    ASSERT_NE(table, nullptr);
    struct Case {
        unsigned modifiers;
        int key;
        int translated;
    };
    const Case cases[] = {
        {MOD_CONTROL, 'N', 1}, {0, 'N', 0},           {MOD_CONTROL | MOD_SHIFT, 'N', 0},
        {MOD_CONTROL, 'D', 1}, {MOD_CONTROL, 'X', 0},
    };
    for (const Case& c : cases) {
        host.push(key(InputEvent::Kind::KeyDown, c.key, c.modifiers));
        MSG message;
        ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
        // TranslateAcceleratorW sends its command at once, so with the log emptied here it holds
        // just what this key caused.
        forget();
        EXPECT_EQ(TranslateAcceleratorW(message.hwnd, table, &message), c.translated) << c.key;
        const std::vector<Received> commands = received(message.hwnd, WM_COMMAND);
        // Translated is 0 or 1 and so is also the number of commands expected; stopping on a
        // mismatch keeps commands[0] within range.
        ASSERT_EQ(commands.size(), static_cast<std::size_t>(c.translated));
        if (c.translated != 0) {
            // The high word 1 marks a command that came from an accelerator.
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.key == 'N' ? NewGame : Demo, 1));
        }
    }
    installResources({nullptr, 0});
}

}  // namespace
}  // namespace device
