/*
 * Keeps the live popup menus in one list and implements the public menu calls on top of it. Each
 * handle is a Menu's address and is looked up in the list before use, so a null or destroyed
 * handle is reported as a failure. Changes made by DeleteMenu stay in the Menu until destroyMenu.
 */
#include "platform/device/shell/menu.h"

#include <algorithm>
#include <memory>

namespace device::shell {

namespace {

// The menus are held by pointer so that their addresses, which serve as handles, stay the same
// when the vector grows or closes a gap.
std::vector<std::unique_ptr<Menu>>& liveMenus()
{
    static std::vector<std::unique_ptr<Menu>> menus;
    return menus;
}

HMENU handleOf(Menu* menu) { return reinterpret_cast<HMENU>(menu); }

}  // namespace

HMENU createMenu(const MENUPOPUPTEMPLATE& popup)
{
    auto menu = std::make_unique<Menu>();
    for (WORD i = 0; popup.items && i < popup.count; ++i) {
        const MENUITEMTEMPLATE& item = popup.items[i];
        // Both must be missing: an item with id 0 but some text is still an ordinary entry.
        bool separator = item.id == 0 && !item.text;
        menu->items.push_back(MenuItem{item.id, item.text ? item.text : L"", separator});
    }
    liveMenus().push_back(std::move(menu));
    return handleOf(liveMenus().back().get());
}

void destroyMenu(HMENU menu)
{
    auto& menus = liveMenus();
    menus.erase(std::remove_if(menus.begin(), menus.end(),
                               [menu](const auto& live) { return handleOf(live.get()) == menu; }),
                menus.end());
}

Menu* findMenu(HMENU menu)
{
    for (const auto& live : liveMenus()) {
        if (handleOf(live.get()) == menu) {
            return live.get();
        }
    }
    return nullptr;
}

}  // namespace device::shell

using device::shell::findMenu;
using device::shell::Menu;

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    Menu* found = findMenu(menu);
    if (!found) {
        return FALSE;
    }
    auto& items = found->items;
    if (flags & MF_BYPOSITION) {
        if (item >= items.size()) {
            return FALSE;
        }
        // Later items move up by one, so positions obtained before the call no longer match.
        items.erase(items.begin() + item);
        return TRUE;
    }
    auto command = std::find_if(items.begin(), items.end(), [item](const auto& entry) {
        // Separators carry id 0 and are passed over, so deleting command 0 cannot remove one by
        // mistake.
        return !entry.separator && entry.id == item;
    });
    if (command == items.end()) {
        return FALSE;
    }
    items.erase(command);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* found = findMenu(menu);
    return found ? static_cast<int>(found->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* found = findMenu(menu);
    if (!found || position < 0 || position >= static_cast<int>(found->items.size())) {
        return static_cast<UINT>(-1);
    }
    const auto& item = found->items[static_cast<std::size_t>(position)];
    return item.separator ? 0 : item.id;
}
