/*
 * Runs the device's shell on a headless host for one test at a time. SetUp clears the shared
 * record, installs the host and the resource table, starts the device on a temporary folder and
 * then creates the main window; TearDown stops the device before it detaches the host and deletes
 * the folder. Test bodies push pointer, wheel and key events into the host. What reaches the main
 * window is kept by its procedure in a static list, which mainMessages filters. Screen checks read
 * the device's screen directly, as single pixels or against a golden PNG.
 */
#include "tests/platform/shell/shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/device/screen.h"
#include "platform/device/start.h"
#include "platform/host/headless/screenshot.h"
#include "tests/support/png_picture.h"

namespace device {

namespace {

using namespace fixture;

const MENUITEMTEMPLATE fileItems[] = {
    {Open, L"Open"}, {Save, L"Save"}, {0, nullptr}, {Quit, L"Quit"}};
const MENUITEMTEMPLATE helpItems[] = {{About, L"About"}};
// The counts are written by hand and must match the arrays; the separator counts too, so File has
// four. The order matters as well: the last number of each button in bar picks its popup by
// position, 0 for File and 1 for Help.
const MENUPOPUPTEMPLATE popups[] = {{L"File", fileItems, 4}, {L"Help", helpItems, 1}};
const MENUTEMPLATE menu = {popups, 2};

// Menu id, button count, then per button: image, command, state, style,
// string, 0, submenu.
const WORD bar[] = {
    MenuId,
    2,
    static_cast<WORD>(I_IMAGENONE),
    FileButton,
    TBSTATE_ENABLED,
    TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE,
    701,
    0,
    0,
    static_cast<WORD>(I_IMAGENONE),
    HelpButton,
    TBSTATE_ENABLED,
    TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE,
    702,
    0,
    1,
};
// Says three buttons, holds one.
const WORD badBar[] = {
    MenuId, 3, static_cast<WORD>(I_IMAGENONE), FileButton, TBSTATE_ENABLED, 0, 701, 0, 0};

const wchar_t fileText[] = L"File";
const wchar_t helpText[] = L"Help";

// Writes in place and does not grow the vector, so at + bytes must lie within it. The value 54 in
// four bytes becomes 36 00 00 00 in hexadecimal.
void putLittleEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A 10 x 9 red 24-bit BMP file image.
std::vector<std::uint8_t> pictureBmp()
{
    constexpr int Width = 10;
    constexpr int Height = 9;
    // BMP rows are padded to a multiple of four bytes: 10 pixels take 30 bytes, rounded up to 32.
    constexpr int Stride = (Width * 3 + 3) / 4 * 4;
    // 14 bytes of file header, 40 of info header and 9 rows of 32 make 342. The vector starts
    // zeroed, so header fields not written below stay 0, among them the compression field, where 0
    // means uncompressed.
    std::vector<std::uint8_t> bmp(14 + 40 + Stride * Height);
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLittleEndian(bmp, 2, static_cast<std::uint32_t>(bmp.size()), 4);
    putLittleEndian(bmp, 10, 54, 4);
    putLittleEndian(bmp, 14, 40, 4);
    putLittleEndian(bmp, 18, Width, 4);
    putLittleEndian(bmp, 22, Height, 4);
    putLittleEndian(bmp, 26, 1, 2);
    putLittleEndian(bmp, 28, 24, 2);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            bmp[54 + y * Stride + x * 3 + 2] = 0xFF;  // blue, green, red
        }
    }
    return bmp;
}

// Built once and kept until the program ends, because the resource entry holds a pointer into this
// vector.
const std::vector<std::uint8_t>& picture()
{
    static const std::vector<std::uint8_t> bmp = pictureBmp();
    return bmp;
}

ResourceTable resources()
{
    // Static, since the returned table refers to the array after the call. Ids 700 and 701 each
    // occur twice and only the type tells those entries apart. The two strings are sized without
    // their terminating null.
    static const ResourceEntry entries[] = {
        {4, nullptr, MenuId, &menu, sizeof menu},
        {10, nullptr, MenuId, bar, sizeof bar},
        {10, nullptr, BadBarId, badBar, sizeof badBar},
        {6, nullptr, 701, fileText, sizeof fileText - sizeof(wchar_t)},
        {6, nullptr, 702, helpText, sizeof helpText - sizeof(wchar_t)},
        {2, nullptr, Picture, picture().data(), picture().size()},
    };
    return {entries, sizeof entries / sizeof entries[0]};
}

// Records the message first, so the hook already finds it in received, then passes it on to the
// default procedure whether or not the hook ran.
LRESULT mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ShellTest::received.push_back({message, wParam, lParam});
    if (message == WM_INITMENUPOPUP && ShellTest::onInitMenuPopup) {
        ShellTest::onInitMenuPopup(reinterpret_cast<HMENU>(wParam));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Static because the window procedure is a plain function with no fixture object at hand. They
// outlive each test, so SetUp has to reset them.
std::function<void(HMENU)> ShellTest::onInitMenuPopup;
std::vector<MainMessage> ShellTest::received;

// Queues four events. The midpoint is rounded by integer division: from x 10 to 31 it is 20. The
// second move reaches the end point before the release there.
void ShellTest::drag(int fromX, int fromY, int toX, int toY)
{
    host.push(pointer(InputEvent::Kind::PointerDown, fromX, fromY));
    host.push(pointer(InputEvent::Kind::PointerMove, (fromX + toX) / 2, (fromY + toY) / 2));
    host.push(pointer(InputEvent::Kind::PointerMove, toX, toY));
    host.push(pointer(InputEvent::Kind::PointerUp, toX, toY));
}

void ShellTest::wheel(int x, int y, int notches)
{
    InputEvent event = pointer(InputEvent::Kind::Wheel, x, y);
    event.wheel = notches;
    host.push(event);
}

void ShellTest::keyPress(int virtualKey)
{
    host.push(key(InputEvent::Kind::KeyDown, virtualKey));
    host.push(key(InputEvent::Kind::KeyUp, virtualKey));
}

void ShellTest::type(const std::wstring& text)
{
    // Each wchar_t becomes one code point, which fits platforms where wchar_t is 32 bits wide,
    // such as Linux.
    host.type(std::u32string(text.begin(), text.end()));
}

void ShellTest::SetUp()
{
    // Emptied before the window exists, so messages sent while it is being created are part of the
    // record.
    received.clear();
    onInitMenuPopup = nullptr;
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/orbshift-shell-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    storeFolder = folder;
    setHost(&host);
    installResources(resources());
    startDevice({storeFolder, false});

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = mainProcedure;
    windowClass.lpszClassName = L"ShellTestMain";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    mainWindow = CreateWindowExW(0, L"ShellTestMain", L"Shell test", WS_VISIBLE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 programInstance(), nullptr);
    ASSERT_NE(mainWindow, nullptr);
}

void ShellTest::TearDown()
{
    // Fails a test whose script expected more waits than happened. EXPECT rather than ASSERT lets
    // the cleanup below go on.
    EXPECT_FALSE(feed.stepsLeft()) << "a step for a wait that never came";
    stopDevice();
    setHost(nullptr);
    std::filesystem::remove_all(storeFolder);
}

HWND ShellTest::createMenuBar()
{
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = mainWindow;
    info.nToolBarId = MenuId;
    info.hInstRes = programInstance();
    EXPECT_TRUE(SHCreateMenuBar(&info));
    return info.hwndMB;
}

// Returns copies in order of arrival, so messages that come later do not alter a result already
// taken.
std::vector<MainMessage> ShellTest::mainMessages(UINT message) const
{
    std::vector<MainMessage> matching;
    for (const MainMessage& m : received) {
        if (m.message == message) {
            matching.push_back(m);
        }
    }
    return matching;
}

RECT ShellTest::screenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

void ShellTest::tapCentre(HWND window)
{
    RECT rect = screenRect(window);
    host.tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ShellTest::tapAt(HWND window, int x, int y)
{
    RECT rect = screenRect(window);
    host.tap(rect.left + x, rect.top + y);
}

void ShellTest::expectScreenIsGolden(const std::string& name)
{
    const std::string golden = std::string(ORBSHIFT_SHELL_GOLDEN) + "/" + name + ".png";
    RgbPicture picture;
    // A golden picture that cannot be read counts as a difference in every pixel, so a new name
    // fails once and leaves its screenshot to copy.
    const int differing = readPng(golden, picture) ? pixelsDifferingFrom(picture, screen())
                                                   : ScreenWidth * ScreenHeight;
    if (differing == 0) {
        return;
    }
    std::filesystem::create_directories("screens");
    const std::string shown =
        (std::filesystem::current_path() / "screens" / (name + ".png")).string();
    std::string error;
    // Not an ASSERT, so the mismatch below is still reported when the screenshot cannot be
    // written.
    EXPECT_TRUE(writeScreenshot(shown, screen(), error)) << error;
    ADD_FAILURE() << differing << " pixels of the screen differ from " << golden
                  << "; the screen is " << shown;
}

std::uint16_t ShellTest::pixel(int x, int y) { return screen().pixels[y][x]; }

}  // namespace device
