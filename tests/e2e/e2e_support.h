// Steps for end-to-end runs of the program on the headless host: conditions
// over the program's state and the windows it shows, and taps on them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/api/device.h"
#include "platform/host/headless/driver.h"
#include "store/saved_state.h"

namespace e2e {

using driver::Step;

// The program under test: the game's entry point and resources.
const device::Program& gameProgram();

// Screen position of a client point of the main window.
int screenX(int clientX);
int screenY(int clientY);

// The top-level window in front (a dialog or message box while one runs).
HWND frontWindow();
// The menu bar's open popup, or null.
HWND openPopup();
// The window and its controls show on the screen exactly what they paint:
// nothing else drew over them. Repaints them to compare.
bool showsWhole(HWND window);
// A dialog or message box is in front and has a control of this id.
bool showsControl(int id);
// The program waits for input with the main window in front, no popup open.
bool settled();
bool titleUp();
// The program waits for input with a dialog or message box in front.
bool dialogUp();
// The main window waits for input with a game (or the demo's game) on screen.
bool gameOnScreen();

// Taps at the centre of a control of the window in front.
driver::Action tapControl(int id);
// A tap on a launcher's centre.
driver::Action tapLauncher(int launcher);
// The navigation bar's "ok" button.
driver::Action tapOk();
// The menu bar's first (Game) and second (Help) buttons.
driver::Action tapGameMenu();
driver::Action tapHelpMenu();
// The item of the open popup with this command.
driver::Action tapMenuItem(UINT command);
// The pointer moves over it, no button held.
driver::Action hoverMenuItem(UINT command);
// The open popup shows that item highlighted.
bool menuItemHighlighted(UINT command);

// Steps that open a menu and choose an item.
std::vector<Step> chooseMenuItem(bool gameMenu, UINT command);

// Puts steps one after the other.
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts);

// From the title, New game from the menu, up to the game on screen.
std::vector<Step> fromTitleToGame();
// The run did every step and the program ended with status 0.
void expectRunEnded(const driver::RunResult& result);

// The saved-state record in a store folder, outside a run of the program.
using Record = std::array<BYTE, record::Size>;
constexpr const WCHAR* StoreKey = L"Media settings";
constexpr const WCHAR* StoreValue = L"Screen";
// `extra` bytes after the record make a longer value, as written elsewhere.
void writeRecord(const std::string& folder, const Record& bytes, std::size_t extra = 0);
// The stored value; `found` tells whether the key holds one.
Record readRecord(const std::string& folder, bool& found, bool& keyExists);
// The stored value, which must be there.
Record readRecord(const std::string& folder);
// What a kill at this moment would leave behind: the store's file as it is
// on disk, copied from one store folder to another.
void copyStoreOnDisk(const std::string& from, const std::string& to);

// The whole content of a file; empty when it cannot be read.
std::string fileText(const std::string& path);

// A fresh store folder for one test, removed by the destructor.
struct StoreFolder {
    StoreFolder();
    ~StoreFolder();
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
    std::string path;
};

}  // namespace e2e
