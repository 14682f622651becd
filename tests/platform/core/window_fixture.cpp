/*
 * Gives window tests a fresh device and a window class whose procedure logs each message before
 * the default handling. SetUp installs the host and registers the class, create makes windows of
 * it, and the queries pick messages from the log. The log is shared by all tests, so SetUp must
 * clear it.
 */
#include "tests/platform/core/window_fixture.h"

#include "platform/device/start.h"

namespace device {

namespace {

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only WM_CREATE carries a CREATESTRUCTW in lParam, and it is valid only during the call, so
    // the parameter is read now.
    const LPVOID createParam = message == WM_CREATE
                                   ? reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams
                                   : nullptr;
    WindowTest::log().push_back({window, message, wParam, lParam, createParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::vector<Received>& WindowTest::log()
{
    static std::vector<Received> messages;
    return messages;
}

void WindowTest::SetUp()
{
    resetDevice();
    setHost(&host);
    log().clear();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = L"Probe";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
}

void WindowTest::TearDown()
{
    EXPECT_FALSE(feed.stepsLeft()) << "a step for a wait that never came";
    // Stops the device while its host is still installed.
    stopDevice();
    setHost(nullptr);
}

HWND WindowTest::create(const RECT& rect, DWORD style, DWORD exStyle, HWND parent)
{
    // Turns edges into sizes: {0, 294, 240, 320} becomes 240 by 26.
    return CreateWindowExW(exStyle, L"Probe", L"probe", style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr,
                           nullptr);
}

std::vector<UINT> WindowTest::messagesOf(HWND window) const
{
    std::vector<UINT> messages;
    for (const Received& r : log()) {
        if (r.window == window) {
            messages.push_back(r.message);
        }
    }
    return messages;
}

std::vector<Received> WindowTest::received(HWND window, UINT message) const
{
    std::vector<Received> matching;
    for (const Received& r : log()) {
        if (r.window == window && r.message == message) {
            matching.push_back(r);
        }
    }
    return matching;
}

}  // namespace device
