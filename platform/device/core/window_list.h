// The device's windows: classes, window records, z-order and geometry.
// Shared by the window services, the queue and input routing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api/windows.h"

namespace device {

struct WindowClass {
    std::wstring name;
    WNDPROC procedure;
    HBRUSH background;  // what DefWindowProcW erases with; null: nothing
    bool deviceClass;   // registered by startShell: bars, popups, dialogs, controls
};

// A window has no frame: its client area is its whole rectangle.
struct Window {
    HWND handle = nullptr;
    std::wstring className;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {};         // parent's client coordinates; screen pixels for a top-level window
    HWND parent = nullptr;  // set for child windows only
    HWND owner = nullptr;   // a top-level window's owner (the parent argument of CreateWindowExW)
    std::vector<HWND> children;  // bottom to top
    std::wstring text;
    LPARAM userData = 0;
    bool visible = false;
    bool enabled = true;
    bool deviceWindow = false;
    bool destroying = false;
    bool eraseWanted = false;  // invalidated with erase since it was last painted
};

// ---- classes ------------------------------------------------------------------

// Classes registered while this is set belong to the device, not the program.
void setRegisteringDeviceClasses(bool device);
// The new class's atom, or 0 when the class is refused.
WORD registerClass(const WNDCLASSW& windowClass);
// Class names compare without regard to ASCII case.
const WindowClass* findClass(LPCWSTR name);

// ---- records and z-order -------------------------------------------------------

// Null for a handle that names no window of this process.
Window* findWindow(HWND handle);
// Gives the record its handle and puts it at the top of its band (topmost
// windows above the others) or of its parent's children.
Window& addWindow(Window record);
// Forgets the window and its descendants (handles in `tree`), unlinking the
// tree's root from its parent or from the top-level list.
void removeWindows(const std::vector<HWND>& tree);
// Moves the window to the top of its band or of its siblings; true when its
// place changed.
bool raiseWindow(HWND handle);
bool isTopmost(const Window& window);

// Every window, bottom to top, each parent before its children: what is
// later in this order lies above what is earlier.
std::vector<HWND> paintOrder();
// The window and its descendants, the window first.
std::vector<HWND> windowTree(HWND handle);
// Top-level windows, top to bottom.
std::vector<HWND> topLevelWindows();
// True when `window` is `ancestor` or lies inside it.
bool isWithin(HWND window, HWND ancestor);
HWND rootWindow(HWND handle);

// ---- geometry --------------------------------------------------------------------

RECT windowScreenRect(const Window& window);
// The window's visible and its parents' too.
bool isShown(const Window& window);
// The window's screen rectangle clipped to its parents and the screen; empty
// when it is not shown.
RECT shownScreenRect(const Window& window);
// The deepest shown window under a screen point, or null.
HWND windowAt(int x, int y);
// The window and every parent enabled.
bool acceptsInput(const Window& window);

// ---- the main window, foreground, focus and capture -----------------------------

HWND mainWindow();
void setMainWindow(HWND window);

struct Activation {
    HWND foreground = nullptr;  // a top-level window
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::function<void(HWND)> foregroundListener;
};
Activation& activation();

// Destroys every window, top to bottom, once the program has ended: only
// the device's own windows still get messages.
void destroyAllWindows();
// Forgets every window, class and activation state (when the device stops).
void clearWindowList();

// Rectangle helpers.
bool rectEmpty(const RECT& rect);
RECT intersect(const RECT& a, const RECT& b);
bool rectsOverlap(const RECT& a, const RECT& b);
// Non-overlapping rectangles covering `region` without `cut`.
std::vector<RECT> subtract(const std::vector<RECT>& region, const RECT& cut);

}  // namespace device
