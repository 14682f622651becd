// Popup menus: the items of one menu-bar button, changed by DeleteMenu for
// the rest of the run. An HMENU is the address of a Menu the shell owns.
#pragma once

#include <string>
#include <vector>

#include "platform/api/shell.h"

namespace device::shell {

struct MenuItem {
    UINT id;  // 0 for a separator
    std::wstring text;
    bool separator;
};

struct Menu {
    std::vector<MenuItem> items;
};

// Builds a menu from its template; it lives until destroyMenu.
HMENU createMenu(const MENUPOPUPTEMPLATE& popup);
void destroyMenu(HMENU menu);
// The menu behind a handle, or null for a handle that is no live menu.
Menu* findMenu(HMENU menu);

}  // namespace device::shell
