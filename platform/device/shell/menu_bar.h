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

}  // namespace device::shell
