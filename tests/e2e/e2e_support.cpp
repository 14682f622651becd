/*
 * Supplies the conditions, actions and step lists that drive the whole program on the headless
 * host, and reads or writes its store between runs. Conditions combine the host's waiting state,
 * the front window and the game's globals; actions turn controls, launchers and menu commands into
 * screen points. Controls and menu items are looked up only when their step runs, because their
 * windows don't exist while the list is being built. The store helpers open the store for one call
 * and give up its lock on return, so that a program can then use the same folder.
 */
#include "tests/e2e/e2e_support.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "game/board.h"
#include "game/game_state.h"
#include "platform/api/winmain.h"
#include "platform/device/core/window_list.h"
#include "platform/device/instance/instance.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/screen.h"
#include "platform/device/shell/popup_menu.h"
#include "resources/resource_ids.h"
#include "resources/resource_table.h"
#include "shell/key_targets.h"
#include "shell/shell_state.h"
#include "shell/view.h"
#include "store/stats_keeping.h"
#include "store/transfer.h"

namespace e2e {
namespace {

constexpr int MenuBarMiddle = device::MenuBarTop + MenuBarHeight / 2;
// The bar's buttons are as wide as their labels and padding: these points
// lie inside "Game" and "Help".
constexpr int GameButtonX = 14;
constexpr int HelpButtonX = 62;

void tapCentreOf(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    driver::runningHost().tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

}  // namespace

HWND openPopup() { return FindWindowW(device::shell::PopupMenuClass, nullptr); }

bool showsWhole(HWND window)
{
    RECT rect;
    if (window == nullptr || !GetWindowRect(window, &rect)) {
        return false;
    }
    // Copies the window's rectangle off the screen row by row; right and bottom are exclusive.
    const auto area = [&] {
        std::vector<std::uint16_t> pixels;
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            const std::uint16_t* row = device::screen().pixels[y];
            pixels.insert(pixels.end(), row + rect.left, row + rect.right);
        }
        return pixels;
    };
    // The copy has to come before the repaint: whatever another window drew over this one is in
    // it, and the repaint then makes the two copies differ.
    const std::vector<std::uint16_t> shown = area();
    for (HWND part : device::windowTree(window)) {
        InvalidateRect(part, nullptr, TRUE);
        UpdateWindow(part);
    }
    return area() == shown;
}

const device::Program& gameProgram()
{
    // Static, because callers get a reference that has to outlive this call.
    static const device::Program program = {
        WinMain,
        &programResources(),
        keyTargets,
        {statsTableRows, transfer::exportProgress, transfer::importProgress}};
    return program;
}

int screenX(int clientX) { return clientX; }
int screenY(int clientY) { return clientY + ClientScreenY; }

HWND frontWindow() { return GetForegroundWindow(); }

bool showsControl(int id)
{
    HWND front = frontWindow();
    // The main window is ruled out, so a control of its own with the same id doesn't count as a
    // dialog's.
    return front != nullptr && front != mainWindow && GetDlgItem(front, id) != nullptr;
}

bool settled()
{
    return driver::runningHost().waitingForInput() && frontWindow() == mainWindow &&
           openPopup() == nullptr;
}

bool dialogUp()
{
    return driver::runningHost().waitingForInput() && frontWindow() != mainWindow &&
           openPopup() == nullptr;
}

bool titleUp() { return settled() && titleShowing && titleBitmap != nullptr; }

// A launcher sprite in the first slot shows that the board has been built, not merely that the
// title is gone.
bool gameOnScreen() { return settled() && !titleShowing && launcherSlots[0] != nullptr; }

driver::Action tapLauncher(int launcher)
{
    // launcherY counts from the top of the scene: SceneClientY takes it to the client area and
    // screenY to the screen.
    return driver::tap(launcherX(static_cast<BYTE>(launcher)),
                       screenY(launcherY(static_cast<BYTE>(launcher)) + SceneClientY));
}

driver::Action tapControl(int id)
{
    // The front window is looked up when the step runs, so it is the dialog its condition waited
    // for.
    return driver::call([id] { tapCentreOf(GetDlgItem(frontWindow(), id)); });
}

driver::Action tapOk() { return driver::tap(221, 13); }
driver::Action tapGameMenu() { return driver::tap(GameButtonX, MenuBarMiddle); }
driver::Action tapHelpMenu() { return driver::tap(HelpButtonX, MenuBarMiddle); }

namespace {

// The screen point of the open popup's item with this command, near its left end.
bool menuItemPoint(UINT command, POINT& point)
{
    // The popup's window isn't asked which menu it shows; the command is sought in both submenus
    // instead.
    HMENU menu = nullptr;
    for (const int button : {IDM_GAME_BUTTON, IDM_HELP_BUTTON}) {
        HMENU candidate = reinterpret_cast<HMENU>(
            SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, static_cast<LPARAM>(button)));
        for (int i = 0; i < GetMenuItemCount(candidate); ++i) {
            if (GetMenuItemID(candidate, i) == command) {
                menu = candidate;
            }
        }
    }
    RECT rect;
    if (!GetWindowRect(openPopup(), &rect)) {
        return false;
    }
    // Finds the item by hit-testing downwards from the popup's top edge, one pixel row at a time.
    // The first row that belongs to the item, moved 2 pixels further down, gives the point.
    for (int y = 0; y < rect.bottom - rect.top; ++y) {
        const int index = device::shell::popupItemAt(menu, y);
        if (index >= 0 && GetMenuItemID(menu, index) == command) {
            point = {rect.left + 20, rect.top + y + 2};
            return true;
        }
    }
    // The failure is recorded here; callers then leave out their tap or hover.
    ADD_FAILURE() << "no menu item " << command;
    return false;
}

}  // namespace

driver::Action tapMenuItem(UINT command)
{
    return driver::call([command] {
        POINT point;
        if (menuItemPoint(command, point)) {
            driver::runningHost().tap(point.x, point.y);
        }
    });
}

driver::Action hoverMenuItem(UINT command)
{
    return driver::call([command] {
        POINT point;
        if (menuItemPoint(command, point)) {
            driver::runningHost().hover(point.x, point.y);
        }
    });
}

bool menuItemHighlighted(UINT command)
{
    POINT point;
    if (openPopup() == nullptr || !menuItemPoint(command, point)) {
        return false;
    }
    // Left of the item's text, where only its fill shows: the shell's
    // highlight blue (0, 0, 132) as a screen pixel.
    constexpr std::uint16_t HighlightPixel = 132 >> 3;
    // The point lies 20 pixels in from the popup's left edge, so 16 less reads the pixel 4 from
    // the edge. 132 >> 3 is 16, a five-bit blue in the pixel's low bits with red and green zero.
    return device::screen().pixels[point.y][point.x - 16] == HighlightPixel;
}

std::vector<Step> chooseMenuItem(bool gameMenu, UINT command)
{
    return {
        {"main window waits", settled, gameMenu ? tapGameMenu() : tapHelpMenu()},
        {"popup open", [] { return openPopup() != nullptr; }, tapMenuItem(command)},
    };
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> steps;
    for (const std::vector<Step>& part : parts) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    return steps;
}

std::vector<Step> fromTitleToGame()
{
    // The first step does nothing but wait for the title, since the menu's own first condition,
    // settled, doesn't ask for it. The last one checks gameInProgress because gameOnScreen holds
    // for the demo's board too.
    return join({{{"title", titleUp, driver::call([] {})}},
                 chooseMenuItem(true, IDM_NEW_GAME),
                 {{"new game", gameOnScreen, driver::call([] { ASSERT_EQ(gameInProgress, 1); })}}});
}

void expectRunEnded(const driver::RunResult& result)
{
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
}

namespace {

// The store outside a run of the program.
struct OpenStore {
    explicit OpenStore(const std::string& folder) { device::openStore(folder); }
    // The folder's lock goes too: a program may be waiting to take it.
    ~OpenStore()
    {
        device::closeStore();
        device::instance::stop();
    }
    // Not copyable: a second destructor would close the store again.
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
};

}  // namespace

void writeRecord(const std::string& folder, const Record& bytes, std::size_t extra)
{
    std::vector<BYTE> value(bytes.begin(), bytes.end());
    // With extra = 4 the value becomes record::Size + 4 bytes, the last four 0x5A; with 0 it is
    // the record alone.
    value.resize(value.size() + extra, 0x5A);
    OpenStore store(folder);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, StoreKey, 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, StoreValue, 0, REG_BINARY, value.data(),
                             static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

Record readRecord(const std::string& folder, bool& found, bool& keyExists)
{
    OpenStore store(folder);
    // Starts as zeros, which is what the caller gets when the key is missing.
    Record bytes{};
    HKEY key = nullptr;
    found = false;
    keyExists = RegOpenKeyExW(HKEY_LOCAL_MACHINE, StoreKey, 0, 0, &key) == ERROR_SUCCESS;
    if (keyExists) {
        // Goes in as the buffer's capacity, so the query can't write past the record.
        DWORD size = record::Size;
        DWORD type = 0;
        found =
            RegQueryValueExW(key, StoreValue, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    return bytes;
}

void copyStoreOnDisk(const std::string& from, const std::string& to)
{
    // Copies the file without opening the store, so nothing gets flushed or changed first. Both
    // folders must exist; a failed copy throws.
    std::filesystem::copy_file(std::filesystem::path(from) / "registry",
                               std::filesystem::path(to) / "registry",
                               std::filesystem::copy_options::overwrite_existing);
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Record readRecord(const std::string& folder)
{
    bool found = false;
    bool keyExists = false;
    Record bytes = readRecord(folder, found, keyExists);
    // Doesn't stop the test: a missing value is recorded as a failure and the caller still gets a
    // record back.
    EXPECT_TRUE(found);
    return bytes;
}

StoreFolder::StoreFolder()
{
    // A writable array, because mkdtemp replaces the six X's in place with a unique suffix.
    char pattern[] = "/tmp/orbshift-e2e-XXXXXX";
    path = mkdtemp(pattern);
}

StoreFolder::~StoreFolder()
{
    // The overload with an error code reports failure instead of throwing, and an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace e2e
