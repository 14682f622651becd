// The device with its shell on the headless host: a main window with a menu
// bar, small resources of the tests' own, and steps run whenever the device
// waits for input (inside a dialog's loop, say).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/device.h"
#include "platform/host/headless/headless_host.h"
#include "tests/support/headless_feed.h"

namespace device {

// What the main window's procedure got.
struct MainMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the menu bar for the main window from the tests' bar description.
    HWND createMenuBar();
    std::vector<MainMessage> mainMessages(UINT message) const;
    // The screen rectangle of a window, and a tap at its centre (or at an
    // offset from its top-left corner).
    static RECT screenRect(HWND window);
    void tapCentre(HWND window);
    void tapAt(HWND window, int x, int y);
    // Input pending at once.
    void drag(int fromX, int fromY, int toX, int toY);
    void wheel(int x, int y, int notches);
    void keyPress(int virtualKey);
    void type(const std::wstring& text);
    // Compares the screen with golden/NAME.png of this folder. When they
    // differ it fails and writes the screen to screens/NAME.png beside the
    // test programs: a change meant to be seen is made by looking at that
    // picture and copying it over the golden one.
    static void expectScreenIsGolden(const std::string& name);
    static std::uint16_t pixel(int x, int y);

    HeadlessFeed feed;
    HeadlessHost host{&feed};
    HWND mainWindow = nullptr;
    std::string storeFolder;

public:
    // Every message of the main window, and what it does on WM_INITMENUPOPUP.
    static std::vector<MainMessage> received;
    static std::function<void(HMENU)> onInitMenuPopup;
};

// The tests' resources: menu 700 ("File": Open, Save, separator, Quit;
// "Help": About), its bar description RCDATA 700, strings 701 "File" and
// 702 "Help", bitmap 500 (10 x 9, red), a malformed bar description 701.
namespace fixture {
constexpr UINT MenuId = 700;
constexpr UINT BadBarId = 701;
constexpr UINT FileButton = 40100;
constexpr UINT HelpButton = 40200;
constexpr UINT Open = 40101;
constexpr UINT Save = 40102;
constexpr UINT Quit = 40103;
constexpr UINT About = 40201;
constexpr WORD Picture = 500;
}  // namespace fixture

}  // namespace device
