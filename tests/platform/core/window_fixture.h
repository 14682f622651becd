// Windows of a recording class on the headless host, and the messages they got.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "platform/api/windows.h"
#include "platform/host/headless/headless_host.h"
#include "tests/support/headless_feed.h"
#include "tests/support/queued_messages.h"

namespace device {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // WM_CREATE: the creation parameter, read while its record was alive.
    LPVOID createParam = nullptr;
};

class WindowTest : public ::testing::Test {
public:
    // Every message the recording procedure got, in order.
    static std::vector<Received>& log();

protected:
    void SetUp() override;
    // Stopping the device forgets every window, class and queued message.
    void TearDown() override;

    // A window of the recording class; children take `parent`-relative rectangles.
    HWND create(const RECT& rect, DWORD style = WS_VISIBLE, DWORD exStyle = 0,
                HWND parent = nullptr);
    // The messages the window's procedure got, in order.
    std::vector<UINT> messagesOf(HWND window) const;
    std::vector<Received> received(HWND window, UINT message) const;
    void forget() { log().clear(); }

    HeadlessFeed feed;
    HeadlessHost host{&feed};
};

}  // namespace device
