/*
 * Holds the window classes, the window records and their stacking order in one static WindowList,
 * and answers questions about them. Records are reached by handle through findWindow; each parent
 * lists its children bottom to top, and top-level windows have a list of their own. Painting
 * order, hit testing and clipping are all worked out on demand by walking these lists and climbing
 * the parent links. Nothing here sends messages or repaints: callers do that, and must collect
 * what they need before they remove or hide a window.
 */
#include "platform/device/core/window_list.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "platform/device/core/names.h"
#include "platform/device/screen.h"

namespace device {

namespace {

constexpr std::uintptr_t FirstHandle = 0x10000;
// Handles run 0x10000, 0x10004, 0x10008 and so on. The clear low bit lets SetForegroundWindow
// strip a flag from a handle without naming another window.
constexpr std::uintptr_t HandleStep = 4;  // the low bits stay clear
constexpr WORD FirstAtom = 0xC000;

struct WindowList {
    // Held by pointer so that what findClass returns stays valid when the vector grows.
    std::vector<std::unique_ptr<WindowClass>> classes;
    bool registeringDeviceClasses = false;
    // References to elements of an unordered_map survive insertions, so a Window* stays good until
    // that window itself is erased.
    std::unordered_map<std::uintptr_t, Window> windows;
    std::vector<HWND> topLevel;  // bottom to top: the normal band, then the topmost band
    std::uintptr_t nextHandle = FirstHandle;
    WORD nextAtom = FirstAtom;
    HWND main = nullptr;
    Activation activation;
};

WindowList& list()
{
    static WindowList windowList;
    return windowList;
}

std::uintptr_t key(HWND handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Returns the live list, not a copy. A child's parent must still have a record, as the look-up is
// not checked.
std::vector<HWND>& siblingsOf(const Window& window)
{
    if (window.parent != nullptr) {
        return findWindow(window.parent)->children;
    }
    return list().topLevel;
}

// Where a window joins the top of its band among `siblings`.
std::vector<HWND>::iterator topOfBand(std::vector<HWND>& siblings, const Window& window)
{
    // Bands exist among top-level windows only; a child goes above all its siblings whatever its
    // extended style.
    if (window.parent != nullptr || isTopmost(window)) {
        return siblings.end();
    }
    // The first topmost window marks the end of the normal band. In [A, B, bar] a new normal
    // window goes in before the bar, giving [A, B, new, bar].
    return std::find_if(siblings.begin(), siblings.end(),
                        [](HWND sibling) { return isTopmost(*findWindow(sibling)); });
}

// True when the window and each of its parents pass `test`.
template <typename Test>
bool upToTheTop(const Window& window, Test test)
{
    // The climb ends at a top-level window, because its null parent has no record.
    for (const Window* w = &window; w != nullptr; w = findWindow(w->parent)) {
        if (!test(*w)) {
            return false;
        }
    }
    return true;
}

// Parent first, then each child's whole subtree, bottom to top: this is what makes a later entry
// lie above an earlier one wherever they overlap.
void appendTree(HWND handle, std::vector<HWND>& out)
{
    out.push_back(handle);
    for (HWND child : findWindow(handle)->children) {
        appendTree(child, out);
    }
}

}  // namespace

// ---- classes ------------------------------------------------------------------

void setRegisteringDeviceClasses(bool device) { list().registeringDeviceClasses = device; }

const WindowClass* findClass(LPCWSTR name)
{
    // Atoms are not looked up: a class is found by its name alone.
    if (name == nullptr || IS_INTRESOURCE(name)) {
        return nullptr;
    }
    for (const auto& windowClass : list().classes) {
        if (sameName(windowClass->name.c_str(), name)) {
            return windowClass.get();
        }
    }
    return nullptr;
}

// Refuses a class without a string name or a procedure, and a name already taken: after "Edit", a
// class named "EDIT" gets 0 and the first one stays.
WORD registerClass(const WNDCLASSW& windowClass)
{
    if (windowClass.lpszClassName == nullptr || IS_INTRESOURCE(windowClass.lpszClassName) ||
        windowClass.lpfnWndProc == nullptr || findClass(windowClass.lpszClassName) != nullptr) {
        return 0;
    }
    list().classes.push_back(std::make_unique<WindowClass>(
        WindowClass{windowClass.lpszClassName, windowClass.lpfnWndProc, windowClass.hbrBackground,
                    list().registeringDeviceClasses}));
    return list().nextAtom++;
}

// ---- records and z-order -------------------------------------------------------

Window* findWindow(HWND handle)
{
    auto found = list().windows.find(key(handle));
    return found == list().windows.end() ? nullptr : &found->second;
}

// The record's `parent` and `exStyle` must be set beforehand, since they decide which list it
// joins and where.
Window& addWindow(Window record)
{
    WindowList& windows = list();
    record.handle = reinterpret_cast<HWND>(windows.nextHandle);
    windows.nextHandle += HandleStep;
    // std::move is only a cast here; the record is moved inside emplace, after key() has read its
    // handle.
    Window& window = windows.windows.emplace(key(record.handle), std::move(record)).first->second;
    std::vector<HWND>& siblings = siblingsOf(window);
    siblings.insert(topOfBand(siblings, window), window.handle);
    return window;
}

void removeWindows(const std::vector<HWND>& tree)
{
    if (tree.empty()) {
        return;
    }
    // Only the root needs unlinking, as the descendants are listed in records that go too. It must
    // come before the erasing, because finding the sibling list needs the root's record.
    if (const Window* root = findWindow(tree.front())) {
        std::vector<HWND>& siblings = siblingsOf(*root);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), root->handle), siblings.end());
    }
    for (HWND handle : tree) {
        list().windows.erase(key(handle));
        // With no main window, CreateWindowExW makes the program's next top-level window the main
        // one.
        if (list().main == handle) {
            list().main = nullptr;
        }
    }
}

bool raiseWindow(HWND handle)
{
    Window* window = findWindow(handle);
    if (window == nullptr) {
        return false;
    }
    std::vector<HWND>& siblings = siblingsOf(*window);
    auto place = std::find(siblings.begin(), siblings.end(), handle);
    // Taken out before the new place is sought, so the window is not counted among its own
    // siblings: raising A in [A, B, bar] gives [B, A, bar].
    siblings.erase(place);
    auto top = topOfBand(siblings, *window);
    const bool moved = top != place;
    siblings.insert(top, handle);
    return moved;
}

bool isTopmost(const Window& window) { return (window.exStyle & WS_EX_TOPMOST) != 0; }

std::vector<HWND> paintOrder()
{
    std::vector<HWND> order;
    order.reserve(list().windows.size());
    for (HWND handle : list().topLevel) {
        appendTree(handle, order);
    }
    return order;
}

std::vector<HWND> windowTree(HWND handle)
{
    std::vector<HWND> tree;
    if (findWindow(handle) != nullptr) {
        appendTree(handle, tree);
    }
    return tree;
}

// A copy, so callers may destroy or raise windows while they walk it.
std::vector<HWND> topLevelWindows() { return {list().topLevel.rbegin(), list().topLevel.rend()}; }

// False for a null or unknown `window`, even when `ancestor` is null too.
bool isWithin(HWND window, HWND ancestor)
{
    for (const Window* w = findWindow(window); w != nullptr; w = findWindow(w->parent)) {
        if (w->handle == ancestor) {
            return true;
        }
    }
    return false;
}

HWND rootWindow(HWND handle)
{
    const Window* window = findWindow(handle);
    while (window != nullptr && window->parent != nullptr) {
        window = findWindow(window->parent);
    }
    return window == nullptr ? nullptr : window->handle;
}

// ---- geometry --------------------------------------------------------------------

RECT windowScreenRect(const Window& window)
{
    // Each parent's origin is added on the way up: a child at (10, 20) in a top-level window at
    // (0, 30) lies at (10, 50) on the screen. Nothing is clipped here.
    RECT rect = window.rect;
    for (const Window* parent = findWindow(window.parent); parent != nullptr;
         parent = findWindow(parent->parent)) {
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
    }
    return rect;
}

bool isShown(const Window& window)
{
    return upToTheTop(window, [](const Window& w) { return w.visible; });
}

RECT shownScreenRect(const Window& window)
{
    if (!isShown(window)) {
        return {};
    }
    RECT rect = intersect(windowScreenRect(window), {0, 0, ScreenWidth, ScreenHeight});
    // Every ancestor clips, not just the nearest, since a parent may itself stick out of its own
    // parent.
    for (const Window* parent = findWindow(window.parent); parent != nullptr;
         parent = findWindow(parent->parent)) {
        rect = intersect(rect, windowScreenRect(*parent));
    }
    return rect;
}

// Walks the paint order backwards, so the first hit is the uppermost window. Right and bottom
// edges are outside: a window from 0 to 10 contains 9 but not 10. Hidden windows have an empty
// rectangle and cannot match; disabled ones can.
HWND windowAt(int x, int y)
{
    const std::vector<HWND> order = paintOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const RECT rect = shownScreenRect(*findWindow(*it));
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
            return *it;
        }
    }
    return nullptr;
}

bool acceptsInput(const Window& window)
{
    return upToTheTop(window, [](const Window& w) { return w.enabled; });
}

// ---- the main window -----------------------------------------------------------

HWND mainWindow() { return list().main; }
void setMainWindow(HWND window) { list().main = window; }
Activation& activation() { return list().activation; }

// Resets the handle and atom counters and drops the foreground listener as well. No window gets
// WM_DESTROY from this.
void clearWindowList() { list() = WindowList{}; }

// ---- rectangles --------------------------------------------------------------------

bool rectEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Rectangles that do not meet give an all-zero one rather than an inverted one. Those that merely
// touch, such as 0 to 10 and 10 to 20, do not meet.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return rectEmpty(r) ? RECT{} : r;
}

bool rectsOverlap(const RECT& a, const RECT& b) { return !rectEmpty(intersect(a, b)); }

// Each rectangle that the cut meets is replaced by up to four pieces around the overlap. From {0,
// 0, 100, 100}, cutting {20, 30, 60, 50} leaves {0, 0, 100, 30} above, {0, 50, 100, 100} below,
// {0, 30, 20, 50} left and {60, 30, 100, 50} right. Empty pieces are dropped, so a fully covered
// rectangle leaves nothing.
std::vector<RECT> subtract(const std::vector<RECT>& region, const RECT& cut)
{
    std::vector<RECT> out;
    for (const RECT& r : region) {
        const RECT overlap = intersect(r, cut);
        if (rectEmpty(overlap)) {
            out.push_back(r);
            continue;
        }
        // Bands above and below the cut, then the pieces left and right of it.
        const RECT pieces[] = {
            {r.left, r.top, r.right, overlap.top},
            {r.left, overlap.bottom, r.right, r.bottom},
            {r.left, overlap.top, overlap.left, overlap.bottom},
            {overlap.right, overlap.top, r.right, overlap.bottom},
        };
        std::copy_if(std::begin(pieces), std::end(pieces), std::back_inserter(out),
                     [](const RECT& piece) { return !rectEmpty(piece); });
    }
    return out;
}

}  // namespace device
