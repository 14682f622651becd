/*
 * Shows one menu as a list above the bar and turns taps and keys into a posted command.
 * openPopupMenu sizes the window from the items, attaches a PopupMenu, lists the window in
 * openPopups() and takes the capture. popupProc then moves the highlight, chooses an item or
 * closes the window. Every close made here goes through DestroyWindow, and WM_DESTROY frees the
 * state and tells the bar, so code that may close the popup must not use its state afterwards.
 * Highlight changes are also handed to the reading code.
 */
#include "platform/device/shell/popup_menu.h"

#include <algorithm>
#include <vector>

#include "platform/device/screen.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/menu.h"
#include "platform/device/shell/menu_bar.h"
#include "platform/device/shell/reading.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int TextLeft = 10;
constexpr int TextRight = 14;
constexpr int MinimumWidth = 60;

// Deleted in the window's WM_DESTROY. The menu is held as a handle and looked up with findMenu at
// each use, so a menu that has been destroyed shows up as null.
struct PopupMenu {
    HWND bar;
    HWND owner;
    HMENU menu;
    int highlight = -1;
    bool highlighted = false;  // an item was highlighted since it opened
};

std::vector<HWND>& openPopups()
{
    static std::vector<HWND> popups;
    return popups;
}

bool isPopupMenu(HWND window)
{
    const auto& popups = openPopups();
    return window && std::find(popups.begin(), popups.end(), window) != popups.end();
}

int itemHeight(const MenuItem& item)
{
    return item.separator ? PopupSeparatorHeight : popupItemHeight();
}

// Adds up the heights of the items before this one, from the top border down. popupItemAt walks
// the same heights, and the two must agree or taps would land on the wrong item.
RECT itemRect(const Menu& menu, int index, int width)
{
    int top = PopupBorder;
    for (int i = 0; i < index; ++i) {
        top += itemHeight(menu.items[static_cast<std::size_t>(i)]);
    }
    return RECT{PopupBorder, top, width - PopupBorder,
                top + itemHeight(menu.items[static_cast<std::size_t>(index)])};
}

void paintItem(HDC dc, const Menu& menu, int index, int width, bool highlighted)
{
    const MenuItem& item = menu.items[static_cast<std::size_t>(index)];
    RECT rect = itemRect(menu, index, width);
    if (item.separator) {
        fill(dc, rect, White);
        // The line runs through the middle of the separator: one from 21 to 28 has it at row 24.
        int middle = (rect.top + rect.bottom) / 2;
        fill(dc, RECT{rect.left + 2, middle, rect.right - 2, middle + 1}, Shadow);
        return;
    }
    fill(dc, rect, highlighted ? Title : White);
    RECT text{rect.left + TextLeft, rect.top, rect.right - TextRight, rect.bottom};
    drawText(dc, item.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             highlighted ? White : Black);
}

void paint(HWND window, HDC dc)
{
    const PopupMenu* popup = stateOf<PopupMenu>(window);
    RECT client = clientRect(window);
    fill(dc, client, White);
    frame(dc, client, Black);
    const Menu* menu = popup ? findMenu(popup->menu) : nullptr;
    if (!menu) {
        return;
    }
    for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
        paintItem(dc, *menu, i, client.right, i == popup->highlight);
    }
}

// The chosen item under the point: not a separator, inside the popup.
int choosableItem(HWND window, const PopupMenu& popup, int x, int y)
{
    const Menu* menu = findMenu(popup.menu);
    // With the capture held, points outside the window arrive too. popupItemAt looks only at y, so
    // the client rectangle has to rule out a point beside the list.
    if (!menu || !contains(clientRect(window), x, y)) {
        return -1;
    }
    int index = popupItemAt(popup.menu, y);
    if (index < 0 || menu->items[static_cast<std::size_t>(index)].separator) {
        return -1;
    }
    return index;
}

// An index of -1 clears the highlight and reads nothing out. An unchanged index returns at once,
// so moving within one item neither repaints nor repeats it.
void setHighlight(HWND window, PopupMenu& popup, int index)
{
    if (popup.highlight == index) {
        return;
    }
    popup.highlight = index;
    WindowDC dc(window);
    paint(window, dc.dc());
    if (const Menu* menu = findMenu(popup.menu); menu && index >= 0) {
        // The first highlight since opening is read together with the whole list, later ones as
        // the item alone.
        tellMenu(*menu, index, !popup.highlighted);
        popup.highlighted = true;
    }
}

void choose(HWND window, const PopupMenu& popup, int index)
{
    const Menu* menu = findMenu(popup.menu);
    // The id and the owner are copied first: closePopupMenu deletes the PopupMenu that `popup`
    // refers to. The command is posted only after the popup is gone.
    UINT id = menu->items[static_cast<std::size_t>(index)].id;
    HWND owner = popup.owner;
    closePopupMenu(window);
    PostMessageW(owner, WM_COMMAND, commandWParam(static_cast<int>(id), 0), 0);
}

// The next item that can be chosen from `from` in the direction, round the
// ends; -1 when there is none.
int nextChoosable(const Menu& menu, int from, int step)
{
    const int count = static_cast<int>(menu.items.size());
    int index = from;
    for (int tried = 0; tried < count; ++tried) {
        // With nothing highlighted (-1), Up has to start at the last item: of five items that is
        // 4, where the plain sum (-1 - 1 + 5) % 5 would give 3. Down needs no special case, as (-1
        // + 1 + 5) % 5 = 0.
        index = index < 0 && step < 0 ? count - 1 : (index + step + count) % count;
        if (!menu.items[static_cast<std::size_t>(index)].separator) {
            return index;
        }
    }
    return -1;
}

// Up and Down move the highlight, Enter chooses the item, Escape closes the
// menu, Left and Right open the bar's menu beside it.
void key(HWND window, PopupMenu& popup, WPARAM virtualKey)
{
    const Menu* menu = findMenu(popup.menu);
    switch (virtualKey) {
    case VK_UP:
    case VK_DOWN:
        if (menu) {
            setHighlight(window, popup,
                         nextChoosable(*menu, popup.highlight, virtualKey == VK_UP ? -1 : 1));
        }
        break;
    case VK_RETURN:
        if (popup.highlight >= 0) {
            choose(window, popup, popup.highlight);
        }
        break;
    case VK_LEFT:
    // This closes the popup, so `popup` is no longer valid on return.
    case VK_RIGHT: openMenuBeside(popup.bar, virtualKey == VK_LEFT ? -1 : 1); break;
    case VK_ESCAPE: closePopupMenu(window); break;
    default: break;
    }
}

LRESULT popupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PopupMenu* popup = stateOf<PopupMenu>(window);
    if (!popup) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    int x = pointerX(lParam);
    int y = pointerY(lParam);
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(window, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The capture brings taps from outside the window here; such a tap only closes the menu.
        if (!contains(clientRect(window), x, y)) {
            closePopupMenu(window);
            return 0;
        }
        setHighlight(window, *popup, choosableItem(window, *popup, x, y));
        return 0;
    case WM_MOUSEMOVE: setHighlight(window, *popup, choosableItem(window, *popup, x, y)); return 0;
    case WM_LBUTTONUP: {
        int index = choosableItem(window, *popup, x, y);
        // Letting go over an item chooses it, also after a drag from the bar. Elsewhere the menu
        // stays open, as it must when the tap that opened it is released over the bar button.
        if (index >= 0) {
            choose(window, *popup, index);
        } else {
            setHighlight(window, *popup, -1);
        }
        return 0;
    }
    case WM_KEYDOWN: key(window, *popup, wParam); return 0;
    case WM_CANCELMODE: closePopupMenu(window); return 0;
    case WM_DESTROY: {
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        auto& popups = openPopups();
        popups.erase(std::remove(popups.begin(), popups.end(), window), popups.end());
        // The bar is copied out before the state is deleted. It is told last, when the popup is
        // off the list and its state is detached.
        HWND bar = popup->bar;
        attachState<PopupMenu>(window, nullptr);
        delete popup;
        popupMenuClosed(bar);
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int popupItemHeight() { return lineHeight() + 6; }

// Gives the item whose rows contain y. With items 20 high, an item, a separator and an item cover
// rows 1 to 20, 21 to 27 and 28 to 47; row 0 is the border and gives -1.
int popupItemAt(HMENU menu, int y)
{
    const Menu* found = findMenu(menu);
    if (!found) {
        return -1;
    }
    int top = PopupBorder;
    for (int i = 0; i < static_cast<int>(found->items.size()); ++i) {
        int bottom = top + itemHeight(found->items[static_cast<std::size_t>(i)]);
        if (y >= top && y < bottom) {
            return i;
        }
        top = bottom;
    }
    return -1;
}

void registerPopupMenuClass() { registerShellClass(PopupMenuClass, popupProc); }

HWND openPopupMenu(HWND bar, HWND owner, HMENU menu, int left)
{
    const Menu* found = findMenu(menu);
    if (!found) {
        return nullptr;
    }
    // Created at 1 by 1 because the texts can only be measured with a DC of an existing window;
    // MoveWindow sets the real place and size.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, PopupMenuClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, nullptr, nullptr);
    if (!window) {
        return nullptr;
    }
    int width = MinimumWidth;
    int height = 2 * PopupBorder;
    {
        WindowDC dc(window);
        for (const MenuItem& item : found->items) {
            width = std::max(width, textWidth(dc.dc(), item.text) + TextLeft + TextRight +
                                        2 * PopupBorder);
            height += itemHeight(item);
        }
    }
    width = std::min(width, ScreenWidth);
    height = std::min(height, MenuBarTop);
    // Keeps the popup on the screen: with a screen 240 wide, a popup 100 wide asked for at 200
    // opens at 140.
    int x = std::clamp(left, 0, ScreenWidth - width);
    MoveWindow(window, x, MenuBarTop - height, width, height, FALSE);

    // The state has to be there before the window is shown, because popupProc leaves painting to
    // the default procedure without it.
    attachState(window, new PopupMenu{bar, owner, menu});
    openPopups().push_back(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetCapture(window);
    tellMenu(*found, -1, true);
    return window;
}

void highlightFirstItem(HWND popup)
{
    PopupMenu* state = isPopupMenu(popup) ? stateOf<PopupMenu>(popup) : nullptr;
    const Menu* menu = state ? findMenu(state->menu) : nullptr;
    if (menu) {
        // Starting from -1 with step 1 tries item 0 first and passes over separators; a menu with
        // nothing to choose leaves the highlight at -1.
        setHighlight(popup, *state, nextChoosable(*menu, -1, 1));
    }
}

void closePopupMenu(HWND popup)
{
    if (isPopupMenu(popup)) {
        DestroyWindow(popup);
    }
}

HWND popupMenuOwner(HWND window)
{
    return isPopupMenu(window) ? stateOf<PopupMenu>(window)->owner : nullptr;
}

}  // namespace device::shell
