// The menu bar: a window of its own over the bottom rows of the screen, its
// text buttons read from the bar description and the menu resource.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/shell.h"

namespace device::shell {

constexpr const WCHAR* MenuBarClass = L"MenuBar";

// The RT_RCDATA bar description: 16-bit words, the menu id, the button
// count, then seven words a button.
struct BarButtonDescription {
    short image;
    WORD command;
    BYTE state;
    BYTE style;
    WORD stringId;
    WORD submenu;
};
struct BarDescription {
    WORD menuId;
    std::vector<BarButtonDescription> buttons;
};
// False when the data is shorter than its button count says.
bool parseBarDescription(const void* data, std::size_t size, BarDescription* description);

void registerMenuBarClass();
// Every menu bar's window (a modal dialog disables them).
std::vector<HWND> menuBarWindows();
// The window a menu bar works for; null when `window` is no menu bar.
HWND menuBarOwner(HWND window);
// The bar's popup has closed: the button it belonged to is drawn raised again.
void popupMenuClosed(HWND bar);
// Closes the popup of every bar (a modal dialog is about to start).
void closeMenuBarPopups();
// The menu keys pressed while the window takes the keys: F10, the Menu key
// and Alt alone open its bar's first menu, Alt and a letter the menu whose
// label starts with it, F1 chooses the last menu's first item (help). Posted to the bar as input, so that the menu opens
// when the bar's input is handled, as after a tap on it. False when the
// key opens no menu of the window.
bool openMenuFromKeys(HWND owner, int key, unsigned modifiers);
// An open popup's Left or Right: the bar's menu beside it opens instead.
void openMenuBeside(HWND window, int step);

}  // namespace device::shell
