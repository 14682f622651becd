/*
 * Runs the row of text buttons at the bottom of the screen, from resources to posted commands and
 * open popups. SHCreateMenuBar parses the bar description and the menu template into a MenuBar,
 * attaches it to a new window and lists that window in bars(). Taps and keys reach barProc, which
 * finds the button and passes it to press; that posts a command to the owner or opens a popup. A
 * closing popup reports back through popupMenuClosed. Functions handed a window from outside check
 * it against the list before they use its attached state.
 */
#include "platform/device/shell/menu_bar.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "platform/api/gapi.h"
#include "platform/api/resources.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/screen.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/menu.h"
#include "platform/device/shell/popup_menu.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr int ButtonPadding = 8;
constexpr std::size_t WordsPerButton = 7;

struct BarButton {
    WORD command;
    bool enabled;
    HMENU popup;  // null for a button that sends its command
    std::wstring label;
    RECT rect;
};

// Allocated by SHCreateMenuBar and deleted in the window's WM_DESTROY. openButton and popup change
// together: -1 and null while no menu is open, both set once openPopupMenu has succeeded.
struct MenuBar {
    HWND owner;
    // The bar owns these menus. A button's popup handle is borrowed from here, and two buttons may
    // share one.
    std::vector<HMENU> menus;  // one for each popup of the menu resource
    std::vector<BarButton> buttons;
    int openButton = -1;
    HWND popup = nullptr;
};

// A window joins this list after its state is attached and leaves it first thing in WM_DESTROY, so
// a listed window has a MenuBar behind it.
std::vector<HWND>& bars()
{
    static std::vector<HWND> windows;
    return windows;
}

bool isMenuBar(HWND window)
{
    return window && std::find(bars().begin(), bars().end(), window) != bars().end();
}

// Reads little-endian and byte by byte, so the data needs no alignment: bytes 34 12 (hex) at index
// 0 give 0x1234. The caller checks the bounds.
WORD wordAt(const unsigned char* bytes, std::size_t index)
{
    return static_cast<WORD>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

void paint(HWND window, HDC dc)
{
    const MenuBar* bar = stateOf<MenuBar>(window);
    RECT client = clientRect(window);
    fill(dc, client, Face);
    // Rows 0 and 1 form the bar's edge; layOut starts the buttons at row 2, so the fill of an open
    // button leaves the edge alone.
    fill(dc, RECT{0, 0, client.right, 1}, Shadow);
    fill(dc, RECT{0, 1, client.right, 2}, White);
    for (std::size_t i = 0; i < bar->buttons.size(); ++i) {
        const BarButton& button = bar->buttons[i];
        bool open = static_cast<int>(i) == bar->openButton;
        if (open) {
            fill(dc, button.rect, Title);
        }
        COLORREF colour = open ? White : button.enabled ? Black : Shadow;
        drawText(dc, button.label, button.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colour);
    }
}

void repaint(HWND window)
{
    WindowDC dc(window);
    paint(window, dc.dc());
}

int buttonAt(const MenuBar& bar, int x, int y)
{
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        if (contains(bar.buttons[i].rect, x, y)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Needs a valid button index and no popup open on this bar; callers see to both.
void press(HWND window, int index)
{
    MenuBar* bar = stateOf<MenuBar>(window);
    const BarButton& button = bar->buttons[static_cast<std::size_t>(index)];
    if (!button.enabled) {
        return;
    }
    if (!button.popup) {
        PostMessageW(bar->owner, WM_COMMAND, commandWParam(button.command, 0), 0);
        return;
    }
    // Copied before the owner is called: the owner may destroy the bar, and then `button` refers
    // to freed memory.
    HMENU popup = button.popup;
    int left = button.rect.left;
    // The search succeeds because a button's popup is taken from `menus`; its index there is what
    // the owner receives as the submenu position.
    auto position = std::find(bar->menus.begin(), bar->menus.end(), popup) - bar->menus.begin();
    SendMessageW(bar->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 MAKELPARAM(static_cast<int>(position), 0));
    // The owner may have done anything meanwhile, even destroyed the bar.
    if (!isMenuBar(window)) {
        return;
    }
    bar = stateOf<MenuBar>(window);
    HWND opened = openPopupMenu(window, bar->owner, popup, left);
    // On failure openButton and popup keep their closed values, so the next tap can try again.
    if (opened) {
        bar->openButton = index;
        bar->popup = opened;
        repaint(window);
        // The owner's modes end while its menu is open: a running animation
        // of its own learns it through the queue.
        PostMessageW(bar->owner, WM_CANCELMODE, 0, 0);
    }
}

// The button a menu key opens: the first for F10, the Menu key and Alt, the
// first whose label starts with the letter for Alt and a letter; -1 for none.
int buttonForKey(const MenuBar& bar, WPARAM key)
{
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        const BarButton& button = bar.buttons[i];
        const bool first = key == VK_F10 || key == VK_APPS || key == VK_MENU;
        // The virtual key code of a letter is the code of its capital, so a label "file" answers
        // to 'F'. When two labels share a letter, the leftmost enabled menu wins.
        const bool named = !button.label.empty() && std::towupper(button.label[0]) == key;
        if (button.enabled && button.popup && (first || named)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void pressFromKeys(HWND window, int index)
{
    press(window, index);
    // The bar may be gone after press, or no popup may have opened; only a popup that is really
    // there gets a highlight.
    if (isMenuBar(window) && stateOf<MenuBar>(window)->popup) {
        highlightFirstItem(stateOf<MenuBar>(window)->popup);
    }
}

LRESULT barProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MenuBar* bar = stateOf<MenuBar>(window);
    // There is no state for messages sent while CreateWindowExW runs, nor after WM_DESTROY has
    // detached it.
    if (!bar) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(window, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN: {
        int index = buttonAt(*bar, pointerX(lParam), pointerY(lParam));
        // While a popup is open a tap on the bar opens nothing more, which keeps it to one popup
        // at a time.
        if (index >= 0 && !bar->popup) {
            press(window, index);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        int index = buttonForKey(*bar, wParam);
        if (index >= 0 && !bar->popup) {
            pressFromKeys(window, index);
        }
        return 0;
    }
    // Answers with the popup of the first button that has this command id; 0 when none has it or
    // the button only sends a command.
    case SHCMBM_GETSUBMENU:
        for (const BarButton& button : bar->buttons) {
            if (button.command == lParam) {
                return reinterpret_cast<LRESULT>(button.popup);
            }
        }
        return 0;
    case WM_DESTROY: {
        // Unlisting comes first: closing the popup calls popupMenuClosed for this bar, which must
        // find it gone and not repaint a dying window. The menus are destroyed only after the
        // popup that shows one of them.
        bars().erase(std::remove(bars().begin(), bars().end(), window), bars().end());
        if (bar->popup) {
            closePopupMenu(bar->popup);
        }
        for (HMENU menu : bar->menus) {
            destroyMenu(menu);
        }
        attachState<MenuBar>(window, nullptr);
        delete bar;
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// `size` is written only when the resource is found, so callers start it at 0.
const void* resourceData(HINSTANCE instance, UINT id, LPCWSTR type, std::size_t* size)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), type);
    if (!resource) {
        return nullptr;
    }
    *size = SizeofResource(instance, resource);
    return LockResource(LoadResource(instance, resource));
}

// The string resource wins, then the popup's own text from the menu template; with neither the
// label is empty and the button is just its padding wide.
std::wstring buttonLabel(HINSTANCE instance, const BarButtonDescription& description,
                         const MENUTEMPLATE& menu)
{
    WCHAR text[64] = {};
    if (LoadStringW(instance, description.stringId, text, 64) > 0) {
        return text;
    }
    if (description.submenu < menu.count && menu.popups[description.submenu].text) {
        return menu.popups[description.submenu].text;
    }
    return {};
}

// Buttons side by side from the left, each as wide as its label and padding.
void layOut(HWND window, MenuBar& bar)
{
    WindowDC dc(window);
    int left = 0;
    for (BarButton& button : bar.buttons) {
        int width = textWidth(dc.dc(), button.label) + 2 * ButtonPadding;
        // A label 30 pixels wide gives a button of 30 + 2 * 8 = 46. A button that would cross the
        // right edge of the screen is cut there, and those after it get no width.
        button.rect = RECT{left, 2, std::min(left + width, ScreenWidth), MenuBarHeight};
        left = button.rect.right;
    }
}

}  // namespace

bool parseBarDescription(const void* data, std::size_t size, BarDescription* description)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < 4) {
        return false;
    }
    std::size_t count = wordAt(bytes, 1);
    // Counts whole words: two buttons need 2 + 2 * 7 = 16 words, so 31 bytes fail and 32 pass.
    // Past this check the loop reads within the data.
    if (size / 2 < 2 + count * WordsPerButton) {
        return false;
    }
    description->menuId = wordAt(bytes, 0);
    description->buttons.clear();
    for (std::size_t i = 0; i < count; ++i) {
        // Button 0 starts at word 2, button 1 at word 9. Word 5 of each button is skipped.
        std::size_t base = 2 + i * WordsPerButton;
        description->buttons.push_back(BarButtonDescription{
            static_cast<short>(wordAt(bytes, base)), wordAt(bytes, base + 1),
            static_cast<BYTE>(wordAt(bytes, base + 2)), static_cast<BYTE>(wordAt(bytes, base + 3)),
            wordAt(bytes, base + 4), wordAt(bytes, base + 6)});
    }
    return true;
}

void registerMenuBarClass() { registerShellClass(MenuBarClass, barProc); }

std::vector<HWND> menuBarWindows() { return bars(); }

HWND menuBarOwner(HWND window)
{
    return isMenuBar(window) ? stateOf<MenuBar>(window)->owner : nullptr;
}

// Called from the popup's WM_DESTROY, also when the bar itself is being destroyed; then the bar is
// already unlisted and nothing is done.
void popupMenuClosed(HWND bar)
{
    if (!isMenuBar(bar)) {
        return;
    }
    MenuBar* state = stateOf<MenuBar>(bar);
    state->openButton = -1;
    state->popup = nullptr;
    repaint(bar);
}

bool openMenuFromKeys(HWND owner, int key, unsigned modifiers)
{
    const bool first = (key == VK_F10 || key == VK_APPS || key == VK_MENU) && modifiers == 0;
    const bool letter = key >= 'A' && key <= 'Z' && modifiers == MOD_ALT;
    if (!first && !letter) {
        return false;
    }
    for (HWND window : bars()) {
        const MenuBar* bar = stateOf<MenuBar>(window);
        // The same lookup runs again in barProc when the posted key arrives; here it only decides
        // whether the key is taken from the owner.
        if (bar->owner == owner && buttonForKey(*bar, static_cast<WPARAM>(key)) >= 0) {
            postInputMessage(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1, {}, modifiers);
            return true;
        }
    }
    return false;
}

void openMenuBeside(HWND window, int step)
{
    if (!isMenuBar(window)) {
        return;
    }
    MenuBar* bar = stateOf<MenuBar>(window);
    const int count = static_cast<int>(bar->buttons.size());
    int index = bar->openButton;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the sum from going negative: with three buttons, button 0 open and
        // step -1, (0 - 1 + 3) % 3 = 2. If no other button has an enabled menu, the search comes
        // round to the open one, which is opened again.
        index = (index + step + count) % count;
        const BarButton& button = bar->buttons[static_cast<std::size_t>(index)];
        if (button.enabled && button.popup) {
            break;
        }
    }
    // Closing resets openButton to -1 through popupMenuClosed, so the new index has to be worked
    // out before this.
    if (bar->popup) {
        closePopupMenu(bar->popup);
    }
    pressFromKeys(window, index);
}

void closeMenuBarPopups()
{
    for (HWND window : bars()) {
        if (HWND popup = stateOf<MenuBar>(window)->popup) {
            closePopupMenu(popup);
        }
    }
}

}  // namespace device::shell

using namespace device::shell;

BOOL SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info) {
        return FALSE;
    }
    std::size_t barSize = 0;
    const void* barData = resourceData(info->hInstRes, info->nToolBarId, RT_RCDATA, &barSize);
    BarDescription description;
    if (!barData || !parseBarDescription(barData, barSize, &description)) {
        return FALSE;
    }
    std::size_t menuSize = 0;
    const auto* menu = static_cast<const MENUTEMPLATE*>(
        resourceData(info->hInstRes, description.menuId, RT_MENU, &menuSize));
    // A template without popups may have a null array; one that counts popups may not.
    if (!menu || menuSize < sizeof(MENUTEMPLATE) || (menu->count && !menu->popups)) {
        return FALSE;
    }

    // Owned by its window: it goes when the window is destroyed.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, MenuBarClass, L"", WS_POPUP, 0, device::MenuBarTop,
                                  device::ScreenWidth, MenuBarHeight, info->hwndParent, nullptr,
                                  info->hInstRes, nullptr);
    if (!window) {
        return FALSE;
    }
    auto* bar = new MenuBar{info->hwndParent, {}, {}};
    for (WORD i = 0; i < menu->count; ++i) {
        bar->menus.push_back(createMenu(menu->popups[i]));
    }
    for (const BarButtonDescription& button : description.buttons) {
        // A button with the drop-down style but a submenu index past the menus gets no popup and
        // so sends its command instead.
        bool dropDown = (button.style & TBSTYLE_DROPDOWN) && button.submenu < bar->menus.size();
        bar->buttons.push_back(BarButton{button.command, (button.state & TBSTATE_ENABLED) != 0,
                                         dropDown ? bar->menus[button.submenu] : nullptr,
                                         buttonLabel(info->hInstRes, button, *menu), RECT{}});
    }
    // The state must be attached before the window is listed, since code walking bars() uses the
    // state without a null check. The layout precedes ShowWindow because painting uses the button
    // rectangles.
    attachState(window, bar);
    bars().push_back(window);
    layOut(window, *bar);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    info->hwndMB = window;
    return TRUE;
}
