// Windows: creation, destruction, z-order and clipping, visibility, focus
// and the foreground window.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/api/windows.h"
#include "platform/device/core/window_list.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/shell/shell_start.h"
#include "platform/device/start.h"
#include "tests/platform/core/window_fixture.h"

// Found by argument-dependent lookup: RECT is a global type.
static bool operator==(const RECT& a, const RECT& b)
{
    // Plain C structs such as RECT have no comparison of their own, and EXPECT_EQ needs one. All
    // four edges must match.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace device {
namespace {

// Adds up the rectangles one by one, so the sum is the region's area only as long as the
// rectangles do not overlap. A region that listed a pixel twice would fail the exact area checks
// below.
long area(const std::vector<RECT>& region)
{
    long sum = 0;
    for (const RECT& r : region) {
        sum += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
    }
    return sum;
}

// Right and bottom edges are exclusive: {0, 26, 240, 320} covers row 319 but not row 320.
bool covers(const std::vector<RECT>& region, int x, int y)
{
    return std::any_of(region.begin(), region.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

// A class as startShell registers them: its windows are the device's own.
void registerDeviceClass(WNDPROC procedure)
{
    // The flag must be on while RegisterClassW runs and off again straight after, or classes
    // registered later would also count as the device's own.
    setRegisteringDeviceClasses(true);
    WNDCLASSW barClass = {};
    barClass.lpfnWndProc = procedure;
    barClass.lpszClassName = L"Bar";
    RegisterClassW(&barClass);
    setRegisteringDeviceClasses(false);
}

using WindowsTest = WindowTest;

TEST_F(WindowsTest, DefaultTopLevelRectangleAndCreateBeforeReturn)
{
    // Only the address matters: it is a value the WM_CREATE record can be checked against.
    int parameter = 0;
    const HWND window =
        CreateWindowExW(0, L"PROBE", L"main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, &parameter);
    ASSERT_NE(window, nullptr);
    // The window already has its WM_CREATE in the log here, with no message loop run, so the
    // message was delivered inside CreateWindowExW.
    const std::vector<Received> create = received(window, WM_CREATE);
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].createParam, &parameter);
    RECT rect;
    GetWindowRect(window, &rect);
    // The default place starts at row 26 and runs to the bottom of the 240 by 320 screen. The
    // client area has the same size, 320 - 26 = 294 rows, so no border or caption is taken off.
    EXPECT_EQ(rect, (RECT{0, 26, 240, 320}));
    GetClientRect(window, &rect);
    EXPECT_EQ(rect, (RECT{0, 0, 240, 294}));
    // A class nobody registered gives no window.
    EXPECT_EQ(
        CreateWindowExW(0, L"Unknown", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowsTest, ChildRectanglesAreRelativeToTheParentsClientArea)
{
    const HWND parent = create({10, 40, 200, 300});
    const HWND child = create({5, 6, 25, 16}, WS_CHILD | WS_VISIBLE, 0, parent);
    RECT rect;
    GetWindowRect(child, &rect);
    // The parent's origin (10, 40) is added to both corners: 10 + 5 = 15 and 40 + 6 = 46, then 10
    // + 25 = 35 and 40 + 16 = 56.
    EXPECT_EQ(rect, (RECT{15, 46, 35, 56}));
    EXPECT_EQ(GetParent(child), parent);
    // MoveWindow takes a width and height, not a right and bottom edge. Only the origin matters to
    // the child, which follows to (0 + 5, 30 + 6) without being moved itself.
    MoveWindow(parent, 0, 30, 190, 260, FALSE);
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect, (RECT{5, 36, 25, 46}));
}

TEST_F(WindowsTest, CloseDestroysAndDestroyReachesTheWindowThenItsChildren)
{
    const HWND parent = create({0, 26, 240, 320});
    const HWND child = create({0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0, parent);
    // Drops the creation messages, so that the indices below count from WM_CLOSE.
    forget();
    SendMessageW(parent, WM_CLOSE, 0, 0);
    // Exactly three: the parent hears of its end before the child does, and losing the focus by
    // being destroyed adds no WM_KILLFOCUS.
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].message, WM_CLOSE);
    EXPECT_EQ(log()[1].window, parent);
    EXPECT_EQ(log()[1].message, WM_DESTROY);
    EXPECT_EQ(log()[2].window, child);
    EXPECT_EQ(log()[2].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // The handle is dead by now, so a second destruction reports failure.
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowsTest, DestroyingAWindowRepaintsOnlyWhatItCovered)
{
    const HWND below = create({0, 26, 240, 320});
    create({0, 0, 240, 26});  // beside the dialog: not repainted
    const HWND dialog = create({20, 60, 220, 200});
    const HWND control = create({10, 10, 50, 30}, WS_CHILD | WS_VISIBLE, 0, dialog);
    // Creating the windows queued paints of their own. They are drained so that what follows comes
    // from the destruction alone.
    takeQueue();
    // On the screen the control covers (30, 70) to (70, 90), which lies inside both the dialog and
    // the window below it, so both are asked to repaint, the lower one first.
    DestroyWindow(control);
    std::vector<MSG> queued = takeQueue();
    ASSERT_EQ(queued.size(), 2u);  // the dialog, and the window under the control
    EXPECT_EQ(queued[0].hwnd, below);
    EXPECT_EQ(queued[1].hwnd, dialog);
    DestroyWindow(dialog);
    queued = takeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].hwnd, below);
    EXPECT_EQ(queued[0].message, WM_PAINT);
}

TEST_F(WindowsTest, HidingRepaintsBeneathAndShowingPaintsTheWindowAndItsChildren)
{
    const HWND below = create({0, 26, 240, 320});
    const HWND popup = create({20, 60, 220, 200});
    const HWND child = create({0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0, popup);
    takeQueue();
    // ShowWindow returns whether the window was visible before the call, hence true for hiding
    // here and false for showing below.
    EXPECT_TRUE(ShowWindow(popup, SW_HIDE));
    std::vector<MSG> queued = takeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].hwnd, below);
    // The child keeps its own WS_VISIBLE style, but a hidden parent leaves it nothing to draw on.
    EXPECT_TRUE(visibleClientRegion(child).empty());
    EXPECT_FALSE(ShowWindow(popup, SW_SHOW));
    queued = takeQueue();
    // Showing queues the paints from the parent to the child, so the child draws over its parent's
    // fresh background.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].hwnd, popup);
    EXPECT_EQ(queued[1].hwnd, child);
}

TEST_F(WindowsTest, TopmostWindowsStayAboveTheOthers)
{
    const HWND bar = create({0, 294, 240, 320}, WS_VISIBLE, WS_EX_TOPMOST);
    const HWND dialog = create({0, 200, 240, 310});
    const HWND main = create({0, 26, 240, 320});
    // `main` was created last and so lies above the dialog. This raises the dialog over it, yet
    // not over the topmost bar.
    SetForegroundWindow(dialog);
    const std::vector<RECT> mainRegion = visibleClientRegion(main);
    // The dialog hides rows 200 to 309 and the bar rows 294 to 319. They share rows 294 to 309, so
    // the bar takes only ten more rows: 70560 - 26400 - 2400 = 41760.
    EXPECT_EQ(area(mainRegion), 240L * 294 - 240L * (310 - 200) - 240L * (320 - 310));
    EXPECT_FALSE(covers(mainRegion, 5, 300));
    EXPECT_EQ(area(visibleClientRegion(dialog)), 240L * (294 - 200));
    EXPECT_EQ(area(visibleClientRegion(bar)), 240L * 26);
}

TEST_F(WindowsTest, RegionsClipChildrenToTheirParentAndCutOutWhatLiesAbove)
{
    const HWND dialog = create({20, 60, 220, 200});
    const HWND control = create({150, 100, 250, 180}, WS_CHILD | WS_VISIBLE, 0, dialog);
    const HWND over = create({180, 130, 230, 140}, WS_CHILD | WS_VISIBLE, 0, dialog);
    RECT rect;
    ASSERT_TRUE(clientRectOnScreen(control, &rect));
    // This rectangle is not clipped: it runs past the dialog's right edge at 220 and its bottom
    // edge at 200. Clipping shows only in visibleClientRegion.
    EXPECT_EQ(rect, (RECT{170, 160, 270, 240}));
    const std::vector<RECT> region = visibleClientRegion(control);
    // `over` starts at (200, 190) on the screen, and the dialog's edges leave 20 by 10 of it, all
    // inside the control: 2000 - 200 = 1800.
    EXPECT_EQ(area(region), 50L * 40 - 20L * 10);  // clipped to (170, 160, 220, 200), less `over`
    EXPECT_FALSE(covers(region, 205, 195));
    EXPECT_FALSE(covers(visibleClientRegion(dialog), 171, 161));  // children are cut out
    EXPECT_TRUE(covers(visibleClientRegion(over), 205, 195));
    EXPECT_TRUE(visibleClientRegion(nullptr).empty());
}

TEST_F(WindowsTest, RegionsStayOnTheScreen)
{
    const HWND wide = create({-20, 300, 300, 400});
    // Columns left of 0 or from 240 on and rows from 320 on are cut away, which leaves 240 by 20
    // of the 320 by 100 window.
    EXPECT_EQ(area(visibleClientRegion(wide)), 240L * 20);
}

TEST_F(WindowsTest, FocusMovesWithKillAndSetFocusMessages)
{
    const HWND first = create({0, 26, 240, 320});
    const HWND edit = create({0, 0, 50, 20}, WS_CHILD | WS_VISIBLE, 0, first);
    ASSERT_EQ(GetFocus(), first);  // a program's window takes the focus as it appears
    forget();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(edit), first);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].window, first);
    EXPECT_EQ(log()[0].message, WM_KILLFOCUS);
    // Each message names the other party in wParam: the loser is told who gains the focus, the
    // winner who lost it. The loser hears first.
    EXPECT_EQ(log()[0].wParam, reinterpret_cast<WPARAM>(edit));
    EXPECT_EQ(log()[1].window, edit);
    EXPECT_EQ(log()[1].message, WM_SETFOCUS);
    EXPECT_EQ(log()[1].wParam, reinterpret_cast<WPARAM>(first));
    forget();
    // The window already has the focus, so nothing changes and no message is sent.
    SetFocus(edit);
    EXPECT_TRUE(log().empty());
}

TEST_F(WindowsTest, ForegroundWithTheLowBitSetRaisesFocusesAndAnnounces)
{
    std::vector<HWND> announced;
    setForegroundListener([&](HWND window) { announced.push_back(window); });
    const HWND main = create({0, 26, 240, 320});
    const HWND other = create({0, 26, 240, 320});
    ASSERT_EQ(GetForegroundWindow(), other);
    takeQueue();
    forget();
    // Bit 0 is clear in a real handle, so it can carry a flag. The call has to strip it before
    // looking the window up, as GetForegroundWindow shows by returning the plain handle.
    auto* const flagged = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1);
    EXPECT_TRUE(SetForegroundWindow(flagged));
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    // The first two entries come from creation, as each new program window takes the foreground.
    // The third is the call under test.
    EXPECT_EQ(announced, (std::vector<HWND>{main, other, main}));
    EXPECT_EQ(received(other, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(received(main, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(takeQueue().at(0).hwnd, main);  // raised above `other`: it repaints
    // Both windows have the same rectangle, so the one beneath has no visible pixel left.
    EXPECT_EQ(area(visibleClientRegion(other)), 0);
    // The listener refers to the local `announced`, so it has to be removed before the vector goes
    // out of scope.
    setForegroundListener(nullptr);
}

// Owned windows stay above their owner: the owner of an open dialog, and of
// the dialog's message box, brings both forward, and the box takes the
// foreground. The device's bars keep their own place.
TEST_F(WindowsTest, AnOwnerComesForwardWithTheWindowsItOwns)
{
    const HWND bar = create({0, 294, 240, 320}, WS_VISIBLE, WS_EX_TOPMOST);
    const HWND main = create({0, 26, 240, 320});
    // Without WS_CHILD the parent argument names an owner and the coordinates are the screen's.
    // Position and size give rows 26 to 293, so the dialog ends just where the bar begins.
    const HWND dialog = CreateWindowExW(0, L"Probe", L"dialog", WS_VISIBLE, 0, 26, 240, 268, main,
                                        nullptr, nullptr, nullptr);
    const HWND box = CreateWindowExW(0, L"Probe", L"box", WS_VISIBLE, 20, 100, 200, 100, dialog,
                                     nullptr, nullptr, nullptr);
    const HWND other = create({0, 26, 240, 320});
    ASSERT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(SetForegroundWindow(main));
    // `main` was asked for, but the foreground goes on to the end of the chain from `main` to
    // `dialog` to `box`.
    EXPECT_EQ(GetForegroundWindow(), box);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(area(visibleClientRegion(other)), 0);
    EXPECT_EQ(area(visibleClientRegion(box)), 200L * 100);
    EXPECT_EQ(area(visibleClientRegion(dialog)), 240L * 268 - 200L * 100);
    // This comes to zero: the bar hides the rows from 294 on, and the dialog covers the other 268.
    EXPECT_EQ(area(visibleClientRegion(main)), 240L * (294 - 26) - 240L * 268);
    EXPECT_EQ(area(visibleClientRegion(bar)), 240L * 26);
}

TEST_F(WindowsTest, TheOwnerComesBackWhenItsForegroundWindowGoes)
{
    const HWND main = create({0, 26, 240, 320});
    const HWND dialog = CreateWindowExW(0, L"Probe", L"dialog", WS_VISIBLE, 0, 26, 240, 268, main,
                                        nullptr, nullptr, nullptr);
    ASSERT_EQ(GetForegroundWindow(), dialog);
    // For a top-level window GetParent gives the owner.
    EXPECT_EQ(GetParent(dialog), main);
    forget();
    DestroyWindow(dialog);
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    EXPECT_EQ(received(main, WM_SETFOCUS).size(), 1u);
    // The focus moves to the owner without telling the window that is going, so a destroyed dialog
    // gets no WM_KILLFOCUS.
    EXPECT_TRUE(received(dialog, WM_KILLFOCUS).empty());
}

TEST_F(WindowsTest, DestroyingAnOwnerDestroysTheWindowsItOwns)
{
    const HWND main = create({0, 26, 240, 320});
    // Being topmost does not save the box: ownership decides what goes along with `main`.
    const HWND box = CreateWindowExW(WS_EX_TOPMOST, L"Probe", L"box", WS_VISIBLE, 20, 100, 200, 100,
                                     main, nullptr, nullptr, nullptr);
    DestroyWindow(main);
    EXPECT_FALSE(IsWindow(box));
    // No program window is left to take over.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowsTest, FindWindowMatchesClassWithoutCaseAndTitleExactly)
{
    const HWND window = CreateWindowExW(0, L"Probe", L"Orbshift", WS_VISIBLE, CW_USEDEFAULT, 0,
                                        CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FindWindowW(L"PROBE", L"Orbshift"), window);
    // A null class or title matches anything, so either one is enough to find the window.
    EXPECT_EQ(FindWindowW(nullptr, L"Orbshift"), window);
    EXPECT_EQ(FindWindowW(L"probe", nullptr), window);
    EXPECT_EQ(FindWindowW(L"Probe", L"orbshift"), nullptr);
}

TEST_F(WindowsTest, TextUserDataAndEnabling)
{
    const HWND window = create({0, 26, 240, 320});
    forget();
    SetWindowTextW(window, L"Top 10");
    // The text travels through the window's procedure as WM_SETTEXT, so a program can see or
    // change it.
    ASSERT_EQ(received(window, WM_SETTEXT).size(), 1u);
    WCHAR buffer[4];
    // The buffer size includes the terminating null, so four characters hold "Top" and the
    // terminator. The result counts only the three copied, while GetWindowTextLengthW still gives
    // the full six.
    EXPECT_EQ(GetWindowTextW(window, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Top");
    EXPECT_EQ(GetWindowTextLengthW(window), 6);
    // The return value is the previous one, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
    // EnableWindow returns whether the window was disabled before: no the first time, yes the
    // second. Both calls change the state, so each sends a WM_ENABLE.
    EXPECT_FALSE(EnableWindow(window, FALSE));
    EXPECT_TRUE(EnableWindow(window, TRUE));
    EXPECT_EQ(received(window, WM_ENABLE).size(), 2u);
}

TEST_F(WindowsTest, TheMainWindowIsTheFirstTopLevelWindowOfAProgramClass)
{
    registerDeviceClass(DefWindowProcW);
    CreateWindowExW(WS_EX_TOPMOST, L"Bar", L"", WS_VISIBLE, 0, 0, 240, 26, nullptr, nullptr,
                    nullptr, nullptr);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);  // the device's own windows do not take over
    const HWND main = create({0, 26, 240, 320});
    // A later program window takes the foreground but does not replace the first one as the main
    // window.
    create({0, 26, 240, 320});
    EXPECT_EQ(mainWindow(), main);
}

// At namespace scope because a window procedure is a plain function and has nowhere else to keep a
// count.
int deviceWindowsDestroyed = 0;

LRESULT countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    deviceWindowsDestroyed += message == WM_DESTROY ? 1 : 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowsTest, OnceStoppedOnlyTheDevicesOwnWindowsHearOfIt)
{
    registerDeviceClass(countingProcedure);
    const HWND main = create({0, 26, 240, 320});
    // Owned by the program's window, so the bar could go down with its owner. It still has to get
    // its WM_DESTROY exactly once.
    CreateWindowExW(WS_EX_TOPMOST, L"Bar", L"", WS_VISIBLE, 0, 294, 240, 26, main, nullptr, nullptr,
                    nullptr);
    PostMessageW(main, WM_DESTROY, 0, 0);  // an Exit: the window stays after its WM_DESTROY
    MSG message;
    GetMessageW(&message, nullptr, 0, 0);
    DispatchMessageW(&message);
    // Clears the dispatched WM_DESTROY, so that anything in the log afterwards was sent by
    // stopDevice.
    forget();
    stopDevice();
    // The program's window still exists when the device stops, yet its procedure is not called.
    // Only the bar's procedure is, as the count shows.
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(deviceWindowsDestroyed, 1);
    EXPECT_FALSE(IsWindow(main));
}

}  // namespace
}  // namespace device
