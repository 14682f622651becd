// A menu bar button's popup: a white list of items above the bar, holding the
// capture while it is open so that a tap outside closes it.
#pragma once

#include "platform/api/shell.h"

namespace device::shell {

constexpr const WCHAR* PopupMenuClass = L"PopupMenu";

void registerPopupMenuClass();
// Opens the menu with its left edge at `left` and its bottom on the bar's
// top. Choosing an item closes it and posts WM_COMMAND with the item's id to
// the owner.
HWND openPopupMenu(HWND bar, HWND owner, HMENU menu, int left);
void closePopupMenu(HWND popup);
// Highlights the first item that can be chosen (the menu was opened from the keys).
void highlightFirstItem(HWND popup);
// The window a popup works for; null when `window` is no popup.
HWND popupMenuOwner(HWND window);

// Item geometry, in the popup's client coordinates.
int popupItemHeight();
constexpr int PopupSeparatorHeight = 7;
constexpr int PopupBorder = 1;
// The item at client y, or -1 (separators included: their index is returned).
int popupItemAt(HMENU menu, int y);

}  // namespace device::shell
