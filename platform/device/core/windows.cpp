// Window services: creation and destruction, geometry, visibility, focus
// and the foreground window.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "platform/api/gdi.h"
#include "platform/api/windows.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/names.h"
#include "platform/device/core/window_list.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/instance/instance.h"
#include "platform/device/screen.h"

namespace device {

namespace {

// Where a top-level window goes when its creator leaves the place or size open: the screen below
// the navigation bar.
constexpr RECT DefaultTopLevelRect = {0, NavigationBarHeight, ScreenWidth, ScreenHeight};

void notifyForeground(HWND window)
{
    // A copy, so that a listener which sets another listener while it runs does not destroy the
    // function being called.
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
    // The handle must name a window, as its record is used unchecked. Parents come before children
    // in paint order, so the window's own parent can be in the list, while its children, which
    // come after it, are not. A hidden window covers nothing and gives an empty list.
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

// The list may be older than the windows: DestroyWindow collects it before handlers run and
// records are removed. So each handle is looked up again, and those gone, being destroyed or
// hidden are passed over.
void repaintAll(const std::vector<HWND>& windows)
{
    for (HWND handle : windows) {
        const Window* window = findWindow(handle);
        if (window != nullptr && !window->destroying && isShown(*window)) {
            InvalidateRect(handle, nullptr, TRUE);
        }
    }
}

// Top to bottom.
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

// Raises the window and then, as owned windows stay above their owner, each
// shown window it owns, in their order, with theirs; the bars and menus
// keep their own band. Returns the highest: an open dialog (or its message
// box) rather than the window it belongs to.
HWND raiseWithOwned(HWND root)
{
    // Repainted only when its place changed; a window already on top keeps its picture.
    if (raiseWindow(root)) {
        invalidateTree(root);
    }
    HWND front = root;
    std::vector<HWND> owned = ownedWindows(root);
    // The list runs top to bottom, so it is walked backwards: with dialog A above dialog B, B is
    // raised first and A after it. A ends on top again, and `front` ends as A or the highest
    // window A owns.
    for (auto handle = owned.rbegin(); handle != owned.rend(); ++handle) {
        const Window* window = findWindow(*handle);
        if (window != nullptr && !window->destroying && !isTopmost(*window) && isShown(*window)) {
            front = raiseWithOwned(*handle);
        }
    }
    return front;
}

// Makes a top-level window the foreground: raised, focused, announced. A
// window with an open dialog brings the dialog forward, which takes the
// foreground.
void activate(HWND root)
{
    const HWND front = raiseWithOwned(root);
    Activation& state = activation();
    if (state.foreground != front) {
        state.foreground = front;
        notifyForeground(front);
    }
    // Focus already inside the front window, on one of its controls for example, stays there.
    // Otherwise SetFocus sends messages whose handlers may destroy windows, so callers must not
    // use a record across this call.
    if (!isWithin(state.focus, front)) {
        SetFocus(front);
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
    // Nothing can take over: the foreground stays null and the listener is not called.
    activation().foreground = nullptr;
}

// Takes the place of the program's procedures in destroyAllWindows, so that the messages of the
// destruction reach no program code.
LRESULT silentProcedure(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

// CW_USEDEFAULT in x also sets y aside, and in width also height. A top-level window with x left
// open and a size of 100 by 50 gets left 0, top NavigationBarHeight, right 100 and bottom
// NavigationBarHeight + 50. Negative sizes count as 0.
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

// WM_ERASEBKGND: the client area filled with the class's background brush.
bool eraseBackground(HWND window, HDC dc)
{
    const Window* record = findWindow(window);
    const WindowClass* windowClass =
        record != nullptr ? findClass(record->className.c_str()) : nullptr;
    // False becomes the 0 that DefWindowProcW returns for WM_ERASEBKGND, which tells the sender
    // that nothing was erased.
    if (windowClass == nullptr || windowClass->background == nullptr) {
        return false;
    }
    RECT client = {};
    GetClientRect(window, &client);
    return FillRect(dc, &client, windowClass->background) != 0;
}

}  // namespace

// ---- device wiring --------------------------------------------------------------

bool clientRectOnScreen(HWND window, RECT* rect)
{
    const Window* record = findWindow(window);
    if (record == nullptr || rect == nullptr) {
        return false;
    }
    *rect = windowScreenRect(*record);
    return true;
}

std::vector<RECT> visibleClientRegion(HWND window)
{
    // A host window out of sight shows nothing: no drawing reaches the screen.
    const Window* record = findWindow(window);
    if (record == nullptr || hostOutOfSight()) {
        return {};
    }
    const RECT area = shownScreenRect(*record);
    if (rectEmpty(area)) {
        return {};
    }
    // Starts as the one shown rectangle and loses what lies above it. An area from 0,0 to 100,100
    // with a child from 0,0 to 100,20 keeps the part from 0,20 to 100,100.
    std::vector<RECT> region = {area};
    // Everything later in paint order lies above: the window's own children,
    // the siblings above it and above its parents, the higher top-level windows.
    const std::vector<HWND> order = paintOrder();
    // The window was found above, so it is in the paint order and the step past it stays within
    // the list.
    for (auto it = std::find(order.begin(), order.end(), window) + 1; it != order.end(); ++it) {
        const RECT above = shownScreenRect(*findWindow(*it));
        if (!rectEmpty(above)) {
            region = subtract(region, above);
        }
    }
    return region;
}

void repaintEveryWindow() { repaintAll(paintOrder()); }

void setForegroundListener(std::function<void(HWND)> listener)
{
    activation().foregroundListener = std::move(listener);
}

// Reads and clears the mark in one step: several invalidations before a paint lead to one erase.
bool takeEraseRequest(HWND window)
{
    Window* record = findWindow(window);
    return record != nullptr && std::exchange(record->eraseWanted, false);
}

void destroyAllWindows()
{
    // The program has ended: its procedures are not called again (an Exit
    // that only posted WM_DESTROY leaves its window, which must not save
    // twice). The device's own windows still get WM_DESTROY to free their state.
    for (HWND window : paintOrder()) {
        // All procedures are replaced before the first window is destroyed, since destroying one
        // can send messages to others, such as its owned windows or the next to get the focus.
        Window& record = *findWindow(window);
        if (!record.deviceWindow) {
            record.procedure = silentProcedure;
        }
    }
    // The list is taken anew each time round, because DestroyWindow also removes owned windows and
    // handlers can change the list further.
    for (std::vector<HWND> windows = topLevelWindows(); !windows.empty();
         windows = topLevelWindows()) {
        DestroyWindow(windows.front());
    }
}

}  // namespace device

using namespace device;

WORD RegisterClassW(const WNDCLASSW* windowClass)
{
    return windowClass != nullptr ? registerClass(*windowClass) : 0;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID createParam)
{
    const WindowClass* windowClass = findClass(className);
    const bool child = (style & WS_CHILD) != 0;
    const Window* parentWindow = findWindow(parent);
    // A child cannot exist without its parent, but a top-level window whose owner is unknown is
    // still made, without an owner.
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
    // A title that is a resource identifier is not a pointer to text and must not be read as one.
    record.text = (title == nullptr || IS_INTRESOURCE(title)) ? L"" : title;
    record.visible = (style & WS_VISIBLE) != 0;
    record.enabled = (style & WS_DISABLED) == 0;
    record.deviceWindow = windowClass->deviceClass;
    // The window is in the list before WM_CREATE is sent, so its handler can already use the
    // handle.
    const HWND handle = addWindow(std::move(record)).handle;
    const Window& created = *findWindow(handle);
    // The first top-level window of a program's class becomes the main window. This comes before
    // WM_CREATE, so windows made by that handler cannot take the role.
    if (!child && !created.deviceWindow && mainWindow() == nullptr) {
        setMainWindow(handle);
    }

    // The fields follow the order of CREATESTRUCTW, with height before width and top before left.
    // Place and size come from the record, so the handler sees real numbers where the caller
    // passed CW_USEDEFAULT.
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
    // A handler that returns -1 refuses the window, and the caller gets null.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The handler may have destroyed the window, so `created` is not used past the send and the
    // record is looked up again.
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
    // Class atoms name no window here.
    const bool atom = className != nullptr && IS_INTRESOURCE(className);
    if (atom || (title != nullptr && IS_INTRESOURCE(title))) {
        return nullptr;
    }
    // Searched top to bottom, so the highest match wins. A null class or title matches anything;
    // the class ignores ASCII case, but the title must be equal.
    for (HWND handle : topLevelWindows()) {
        const Window& window = *findWindow(handle);
        const bool classMatches =
            className == nullptr || sameName(window.className.c_str(), className);
        const bool titleMatches = title == nullptr || window.text == title;
        if (classMatches && titleMatches && !window.destroying) {
            return handle;
        }
    }
    // Other processes are asked only when no window of this one matches.
    return instance::findRemote(className, title);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    if (message == WM_ERASEBKGND) {
        return eraseBackground(window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    }
    return 0;
}

BOOL DestroyWindow(HWND window)
{
    const Window* record = findWindow(window);
    // A window already being destroyed is refused, so a WM_DESTROY handler that calls
    // DestroyWindow on its own window does not start over.
    if (record == nullptr || record->destroying) {
        return FALSE;
    }
    // Owned windows go first, while their owner still exists.
    for (HWND owned : ownedWindows(window)) {
        DestroyWindow(owned);
    }
    // The handlers of the owned windows may have destroyed this one too; the request is then
    // already met.
    record = findWindow(window);
    if (record == nullptr || record->destroying) {
        return TRUE;
    }
    // Owner and covered windows are noted now, because the record is gone by the time they are
    // needed.
    const HWND owner = record->owner;
    const std::vector<HWND> beneath = windowsBeneath(window);
    // The whole tree is marked before any handler runs, so repaintAll, chooseForeground and
    // FindWindowW pass over its windows and a nested DestroyWindow on one of them is refused.
    for (HWND part : windowTree(window)) {
        findWindow(part)->destroying = true;
    }

    Activation& state = activation();
    // Foreground, focus and capture are taken from the tree before WM_DESTROY goes out. That it
    // was the foreground is remembered, as the successor is chosen after the tree has left the
    // list.
    const bool wasForeground = isWithin(state.foreground, window);
    if (wasForeground) {
        state.foreground = nullptr;
    }
    if (isWithin(state.focus, window)) {
        state.focus = nullptr;
    }
    if (isWithin(state.capture, window)) {
        state.capture = nullptr;
    }

    // The window gets WM_DESTROY before its descendants. The loop runs over a copy of the tree,
    // and SendMessageW ignores a handle that has gone meanwhile.
    for (HWND part : windowTree(window)) {
        SendMessageW(part, WM_DESTROY, 0, 0);
    }
    // Windows made by the WM_DESTROY handlers inside the tree go with it.
    const std::vector<HWND> tree = windowTree(window);
    // Done after the handlers, so that messages they posted to these windows are dropped as well.
    for (HWND part : tree) {
        purgeMessages(part);
    }
    removeWindows(tree);

    repaintAll(beneath);
    if (wasForeground) {
        chooseForeground(owner);
    }
    return TRUE;
}

BOOL IsWindow(HWND window) { return findWindow(window) != nullptr ? TRUE : FALSE; }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    // Collected before the rectangle changes, since these windows lie under the old place and the
    // move may uncover them. Without `repaint` only the record changes.
    const std::vector<HWND> beneath = repaint ? windowsBeneath(window) : std::vector<HWND>{};
    record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (repaint) {
        repaintAll(beneath);
        invalidateTree(window);
    }
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    return clientRectOnScreen(window, rect) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    const Window* record = findWindow(window);
    if (record == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = {0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    return TRUE;
}

// The result is the earlier visibility, not success. Every command except SW_HIDE shows the
// window, and one that changes nothing neither raises nor repaints it.
BOOL ShowWindow(HWND window, int command)
{
    Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    const bool wasVisible = record->visible;
    const bool show = command != SW_HIDE;
    if (show == wasVisible) {
        return wasVisible ? TRUE : FALSE;
    }
    if (show) {
        record->visible = true;
        invalidateTree(window);
        // Children and the device's own windows appear without taking the foreground.
        if (record->parent == nullptr && !record->deviceWindow) {
            activate(window);
        }
    } else {
        // Must come before `visible` is cleared: a hidden window has an empty shown area, and
        // nothing would be found beneath it.
        const std::vector<HWND> beneath = windowsBeneath(window);
        record->visible = false;
        repaintAll(beneath);
        if (isWithin(activation().foreground, window)) {
            activation().foreground = nullptr;
            chooseForeground(record->owner);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    if (findWindow(window) == nullptr) {
        return FALSE;
    }
    // The paint happens now, so a waiting WM_PAINT is removed or the window would be painted
    // twice. The message is sent even when none was waiting.
    removeQueuedMessage(window, WM_PAINT);
    SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    // The low bit asks to bring the window forward; it names the same window.
    const HWND handle =
        reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) & ~std::uintptr_t{1});
    // A handle of 0x1235 is looked up as 0x1234. A child brings its top-level window forward.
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
    // An unknown handle leaves the focus as it is, while null is valid and takes the focus from
    // every window.
    if (window != nullptr && findWindow(window) == nullptr) {
        return nullptr;
    }
    if (window == previous) {
        return previous;
    }
    // Set before the messages go out, so GetFocus already gives the new window inside the
    // WM_KILLFOCUS handler. If that handler destroys the new window, DestroyWindow clears the
    // focus and the test below skips WM_SETFOCUS.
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

HWND GetParent(HWND window)
{
    const Window* record = findWindow(window);
    if (record == nullptr) {
        return nullptr;
    }
    // A top-level window has no parent, so its owner, which may be null, is returned instead.
    return record->parent != nullptr ? record->parent : record->owner;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    const bool wasEnabled = record->enabled;
    record->enabled = enable != FALSE;
    if (record->enabled != wasEnabled) {
        SendMessageW(window, WM_ENABLE, record->enabled ? TRUE : FALSE, 0);
    }
    // TRUE means the window was disabled before the call, not that the call worked. WM_ENABLE is
    // sent only on a real change.
    return wasEnabled ? FALSE : TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    record->text = text == nullptr ? L"" : text;
    // The text is stored already, and the message points at the record's own copy; a handler that
    // wants to keep it must copy it, as the next change replaces it.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(record->text.c_str()));
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity)
{
    const Window* record = findWindow(window);
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // An unknown window still leaves a valid empty string in the buffer.
    if (record == nullptr) {
        buffer[0] = L'\0';
        return 0;
    }
    // Text too long for the buffer is cut: 10 characters with a capacity of 8 give 7 and the
    // terminator, and 7 is returned.
    const std::size_t count = std::min(record->text.size(), static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(buffer, record->text.data(), count);
    buffer[count] = L'\0';
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND window)
{
    const Window* record = findWindow(window);
    return record == nullptr ? 0 : static_cast<int>(record->text.size());
}

LPARAM SetWindowLongPtrW(HWND window, int index, LPARAM value)
{
    Window* record = findWindow(window);
    // User data is the one value kept per window. The 0 returned here looks the same as an earlier
    // value of 0.
    if (record == nullptr || index != GWLP_USERDATA) {
        return 0;
    }
    return std::exchange(record->userData, value);
}

LPARAM GetWindowLongPtrW(HWND window, int index)
{
    const Window* record = findWindow(window);
    return (record == nullptr || index != GWLP_USERDATA) ? 0 : record->userData;
}

BOOL InvalidateRect(HWND window, const RECT* /*rect*/, BOOL erase)
{
    Window* record = findWindow(window);
    if (record == nullptr) {
        return FALSE;
    }
    // A wanted erase stays wanted: a later call without `erase` does not cancel it, and
    // takeEraseRequest clears it.
    record->eraseWanted = record->eraseWanted || erase != FALSE;
    // Windows repaint whole; a hidden one is painted when it is shown.
    if (isShown(*record) && !isMessageQueued(window, WM_PAINT)) {
        // One waiting WM_PAINT serves every invalidation made before it is taken from the queue.
        PostMessageW(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HWND SetCapture(HWND window)
{
    Activation& state = activation();
    const HWND previous = state.capture;
    // Null or an unknown handle ends the capture instead of leaving the old one in place.
    state.capture = findWindow(window) != nullptr ? window : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    activation().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return activation().capture; }
