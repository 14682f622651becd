// Window services: creation and destruction, geometry, visibility, focus
// and the foreground window.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "platform/api/windows.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/names.h"
#include "platform/device/core/window_list.h"
#include "platform/device/screen.h"
#include "platform/device/services.h"

namespace device {

namespace {

constexpr RECT DefaultTopLevelRect = {0, NavigationBarHeight, ScreenWidth, ScreenHeight};

LRESULT callProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* window = findWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    // The procedure may destroy its window: keep nothing of the record across the call.
    const WNDPROC procedure = window->procedure;
    return procedure(handle, message, wParam, lParam);
}

void notifyForeground(HWND window)
{
    const auto listener = activation().foregroundListener;
    if (listener) {
        listener(window);
    }
}

// Posts WM_PAINT to the window and to each shown window inside it.
void invalidateTree(HWND handle)
{
    for (HWND part : windowTree(handle)) {
        InvalidateRect(part, nullptr, TRUE);
    }
}

// The shown windows beneath `handle` that its shown area covers, bottom first.
std::vector<HWND> windowsBeneath(HWND handle)
{
    std::vector<HWND> beneath;
    const RECT area = shownScreenRect(*findWindow(handle));
    if (rectEmpty(area)) {
        return beneath;
    }
    for (HWND other : paintOrder()) {
        if (other == handle) {
            break;
        }
        if (rectsOverlap(shownScreenRect(*findWindow(other)), area)) {
            beneath.push_back(other);
        }
    }
    return beneath;
}

void repaint(const std::vector<HWND>& windows)
{
    for (HWND handle : windows) {
        const Window* window = findWindow(handle);
        if (window != nullptr && !window->destroying && isShown(*window)) {
            InvalidateRect(handle, nullptr, TRUE);
        }
    }
}

// Makes a top-level window the foreground: raised, focused, announced.
void activate(HWND root)
{
    if (raiseWindow(root)) {
        invalidateTree(root);
    }
    Activation& state = activation();
    if (state.foreground != root) {
        state.foreground = root;
        notifyForeground(root);
    }
    if (!isWithin(state.focus, root)) {
        SetFocus(root);
    }
}

// After the foreground window went away: its owner, or else the highest
// shown window of the normal band, takes over. The bars never do.
void chooseForeground(HWND owner)
{
    const Window* preferred = findWindow(owner);
    if (preferred != nullptr && !preferred->destroying && isShown(*preferred)) {
        activate(owner);
        return;
    }
    for (HWND handle : topLevelWindows()) {
        const Window& window = *findWindow(handle);
        if (!isTopmost(window) && !window.destroying && window.visible) {
            activate(handle);
            return;
        }
    }
    activation().foreground = nullptr;
    notifyForeground(nullptr);
}

RECT creationRect(bool child, int x, int y, int width, int height)
{
    RECT rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (x == CW_USEDEFAULT) {
        rect.left = child ? 0 : DefaultTopLevelRect.left;
        rect.top = child ? 0 : DefaultTopLevelRect.top;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : DefaultTopLevelRect.right - DefaultTopLevelRect.left;
        height = child ? 0 : DefaultTopLevelRect.bottom - DefaultTopLevelRect.top;
    }
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
    return rect;
}

std::vector<HWND> ownedWindows(HWND owner)
{
    std::vector<HWND> owned;
    for (HWND handle : topLevelWindows()) {
        if (findWindow(handle)->owner == owner) {
            owned.push_back(handle);
        }
    }
    return owned;
}

}  // namespace

// ---- device wiring --------------------------------------------------------------

bool clientRectOnScreen(HWND handle, RECT* rect)
{
    const Window* window = findWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return false;
    }
    *rect = windowScreenRect(*window);
    return true;
}

std::vector<RECT> visibleClientRegion(HWND handle)
{
    const Window* window = findWindow(handle);
    if (window == nullptr) {
        return {};
    }
    const RECT area = shownScreenRect(*window);
    if (rectEmpty(area)) {
        return {};
    }
    std::vector<RECT> region = {area};
    // Everything later in paint order lies above: the window's own children,
    // the siblings above it and above its parents, the higher top-level windows.
    const std::vector<HWND> order = paintOrder();
    for (auto it = std::find(order.begin(), order.end(), handle) + 1; it != order.end(); ++it) {
        const RECT above = shownScreenRect(*findWindow(*it));
        if (!rectEmpty(above)) {
            region = subtract(region, above);
        }
    }
    return region;
}

void setForegroundListener(std::function<void(HWND)> listener)
{
    activation().foregroundListener = std::move(listener);
}

void destroyAllWindows()
{
    for (std::vector<HWND> windows = topLevelWindows(); !windows.empty();
         windows = topLevelWindows()) {
        DestroyWindow(windows.front());
    }
}

}  // namespace device

using namespace device;

WORD RegisterClassW(const WNDCLASSW* windowClass)
{
    static WORD nextAtom = 0xC000;
    if (windowClass == nullptr || !registerClass(*windowClass)) {
        return 0;
    }
    return nextAtom++;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID createParam)
{
    const WindowClass* windowClass = findClass(className);
    const bool child = (style & WS_CHILD) != 0;
    const Window* parentWindow = findWindow(parent);
    if (windowClass == nullptr || (child && parentWindow == nullptr)) {
        return nullptr;
    }

    Window record;
    record.className = windowClass->name;
    record.procedure = windowClass->procedure;
    record.style = style;
    record.exStyle = exStyle;
    record.rect = creationRect(child, x, y, width, height);
    record.parent = child ? parent : nullptr;
    record.owner = child ? nullptr : (parentWindow == nullptr ? nullptr : parent);
    record.text = (title == nullptr || IS_INTRESOURCE(title)) ? L"" : title;
    record.visible = (style & WS_VISIBLE) != 0;
    record.enabled = (style & WS_DISABLED) == 0;
    record.deviceWindow = windowClass->deviceClass;
    const HWND handle = addWindow(std::move(record)).handle;
    const Window& created = *findWindow(handle);
    if (!child && !created.deviceWindow && mainWindow() == nullptr) {
        setMainWindow(handle);
    }

    CREATESTRUCTW create = {createParam,
                            instance,
                            menu,
                            parent,
                            static_cast<int>(created.rect.bottom - created.rect.top),
                            static_cast<int>(created.rect.right - created.rect.left),
                            static_cast<int>(created.rect.top),
                            static_cast<int>(created.rect.left),
                            static_cast<LONG>(style),
                            title,
                            className,
                            exStyle};
    if (callProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    const Window* window = findWindow(handle);
    if (window == nullptr) {
        return nullptr;
    }
    if (isShown(*window)) {
        invalidateTree(handle);
        // A program's window comes forward as it appears; the shell brings
        // its dialogs and boxes forward itself.
        if (!child && !window->deviceWindow) {
            activate(handle);
        }
    }
    return handle;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title)
{
    for (HWND handle : topLevelWindows()) {
        const Window& window = *findWindow(handle);
        const bool classMatches = className == nullptr || sameName(window.className.c_str(), className);
        const bool titleMatches = title == nullptr || window.text == title;
        if (classMatches && titleMatches && !window.destroying) {
            return handle;
        }
    }
    return instance::findRemote(className, title);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

BOOL DestroyWindow(HWND handle)
{
    const Window* window = findWindow(handle);
    if (window == nullptr || window->destroying) {
        return FALSE;
    }
    for (HWND owned : ownedWindows(handle)) {
        DestroyWindow(owned);
    }
    window = findWindow(handle);
    if (window == nullptr || window->destroying) {
        return TRUE;
    }
    const HWND owner = window->owner;
    const std::vector<HWND> beneath = windowsBeneath(handle);
    for (HWND part : windowTree(handle)) {
        findWindow(part)->destroying = true;
    }

    Activation& state = activation();
    const bool wasForeground = isWithin(state.foreground, handle);
    if (wasForeground) {
        state.foreground = nullptr;
    }
    if (isWithin(state.focus, handle)) {
        state.focus = nullptr;
    }
    if (isWithin(state.capture, handle)) {
        state.capture = nullptr;
    }

    for (HWND part : windowTree(handle)) {
        callProcedure(part, WM_DESTROY, 0, 0);
    }
    // Windows made by the WM_DESTROY handlers inside the tree go with it.
    const std::vector<HWND> tree = windowTree(handle);
    for (HWND part : tree) {
        purgeMessages(part);
    }
    removeWindows(tree);

    repaint(beneath);
    if (wasForeground) {
        chooseForeground(owner);
    }
    return TRUE;
}

BOOL IsWindow(HWND window) { return findWindow(window) != nullptr ? TRUE : FALSE; }

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaintNow)
{
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const std::vector<HWND> beneath = repaintNow ? windowsBeneath(handle) : std::vector<HWND>{};
    window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (repaintNow) {
        repaint(beneath);
        invalidateTree(handle);
    }
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    return clientRectOnScreen(handle, rect) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    const Window* window = findWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL ShowWindow(HWND handle, int command)
{
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const bool wasVisible = window->visible;
    const bool show = command != SW_HIDE;
    if (show == wasVisible) {
        return wasVisible ? TRUE : FALSE;
    }
    if (show) {
        window->visible = true;
        invalidateTree(handle);
        if (window->parent == nullptr && !window->deviceWindow) {
            activate(handle);
        }
    } else {
        const std::vector<HWND> beneath = windowsBeneath(handle);
        window->visible = false;
        repaint(beneath);
        if (isWithin(activation().foreground, handle)) {
            activation().foreground = nullptr;
            chooseForeground(window->owner);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    if (findWindow(window) == nullptr) {
        return FALSE;
    }
    removeQueuedMessage(window, WM_PAINT);
    SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    // The low bit asks to bring the window forward; it names the same window.
    const HWND handle =
        reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) & ~std::uintptr_t{1});
    if (findWindow(handle) != nullptr) {
        activate(rootWindow(handle));
        return TRUE;
    }
    if (handle != nullptr && instance::isRemote(handle)) {
        instance::setForegroundRemote(handle);
        return TRUE;
    }
    return FALSE;
}

HWND GetForegroundWindow() { return activation().foreground; }

HWND SetFocus(HWND window)
{
    Activation& state = activation();
    const HWND previous = state.focus;
    if (window != nullptr && findWindow(window) == nullptr) {
        return nullptr;
    }
    if (window == previous) {
        return previous;
    }
    state.focus = window;
    if (previous != nullptr) {
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    // The old focus window may have moved the focus on in its handler.
    if (window != nullptr && state.focus == window) {
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return activation().focus; }

HWND GetParent(HWND handle)
{
    const Window* window = findWindow(handle);
    if (window == nullptr) {
        return nullptr;
    }
    return window->parent != nullptr ? window->parent : window->owner;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const bool wasEnabled = window->enabled;
    window->enabled = enable != FALSE;
    if (window->enabled != wasEnabled) {
        SendMessageW(handle, WM_ENABLE, window->enabled ? TRUE : FALSE, 0);
    }
    return wasEnabled ? FALSE : TRUE;
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text)
{
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    window->text = text == nullptr ? L"" : text;
    SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(window->text.c_str()));
    return TRUE;
}

int GetWindowTextW(HWND handle, LPWSTR buffer, int capacity)
{
    const Window* window = findWindow(handle);
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    if (window == nullptr) {
        buffer[0] = L'\0';
        return 0;
    }
    const std::size_t count = std::min(window->text.size(), static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(buffer, window->text.data(), count);
    buffer[count] = L'\0';
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND handle)
{
    const Window* window = findWindow(handle);
    return window == nullptr ? 0 : static_cast<int>(window->text.size());
}

LPARAM SetWindowLongPtrW(HWND handle, int index, LPARAM value)
{
    Window* window = findWindow(handle);
    if (window == nullptr || index != GWLP_USERDATA) {
        return 0;
    }
    return std::exchange(window->userData, value);
}

LPARAM GetWindowLongPtrW(HWND handle, int index)
{
    const Window* window = findWindow(handle);
    return (window == nullptr || index != GWLP_USERDATA) ? 0 : window->userData;
}

BOOL InvalidateRect(HWND window, const RECT* /*rect*/, BOOL /*erase*/)
{
    const Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    // Windows repaint whole; a hidden one is painted when it is shown.
    if (isShown(*record) && !isMessageQueued(window, WM_PAINT)) {
        PostMessageW(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HWND SetCapture(HWND window)
{
    Activation& state = activation();
    const HWND previous = state.capture;
    state.capture = findWindow(window) != nullptr ? window : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    activation().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return activation().capture; }
