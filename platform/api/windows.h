// Windows and messages: window classes, the window list, the one message
// queue of the GUI thread, painting and focus.
#pragma once

#include "platform/api/types.h"

// Messages the game and the device's own windows use.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETTINGCHANGE = WM_WININICHANGE;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// PeekMessageW options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Command identifiers of standard buttons and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// WM_CREATE's lParam points at this record; lpCreateParams is the last
// argument of CreateWindowExW.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Taps: WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP carry client
// coordinates in lParam (MAKELPARAM(x, y), signed 16-bit each) and
// MK_LBUTTON in wParam while the stylus is down. WM_MOUSEWHEEL carries the
// distance in wParam's high word (signed, WHEEL_DELTA a notch, positive away
// from the user) and screen coordinates in lParam, as on the desktop.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr int WHEEL_DELTA = 120;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Registers a class by name; false when the name is taken.
WORD RegisterClassW(const WNDCLASSW* windowClass);
// Creates a window of a registered class. A top-level window with
// CW_USEDEFAULT gets the work-area rectangle (0, 26, 240, 320). WM_CREATE
// reaches the procedure before this returns. Null when the class is unknown.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID createParam);
// The top-level window with this class and title (either may be null to
// match any), in this process or in another process on the same store.
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
// WM_CLOSE destroys the window; WM_ERASEBKGND fills the client area with the
// class's background brush (1 when there is one); everything else is
// ignored and returns 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_DESTROY to the window and its children, then frees them; the
// windows beneath it are asked to repaint.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Screen rectangle of the window.
BOOL GetWindowRect(HWND window, RECT* rect);
// Client rectangle: (0, 0, width, height).
BOOL GetClientRect(HWND window, RECT* rect);
// Showing posts WM_PAINT to the window and its children; hiding asks the
// windows beneath it to repaint.
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT at once.
BOOL UpdateWindow(HWND window);
// Raises the window and gives it the focus. A handle with its lowest bit set
// names the same window (the device's convention for bringing it forward).
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// Sends WM_KILLFOCUS (wParam the new focus) to the old focus window, then
// WM_SETFOCUS (wParam the old one) to the new; returns the old one.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetParent(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
// Stores the text, then sends WM_SETTEXT (lParam the text) so that the
// window can redraw; GetWindowTextW reads the stored text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int capacity);
int GetWindowTextLengthW(HWND window);
// Per-window user data slot, for the device's own window procedures.
constexpr int GWLP_USERDATA = -21;
LPARAM SetWindowLongPtrW(HWND window, int index, LPARAM value);
LPARAM GetWindowLongPtrW(HWND window, int index);
// Marks the window for a repaint: posts WM_PAINT unless one is queued for
// it; with `erase`, its next BeginPaint sends WM_ERASEBKGND first.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Device context of the window's client area, clipped to the parts not
// covered by windows above it. Release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// The queue. Input reaches it whenever the device looks at the host: in
// GetMessageW, PeekMessageW and Sleep.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once; 0 for a window that does not exist.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Blocks until a message for the window (null: any) in [first, last]
// (0, 0: any) is queued; 0 when it is WM_QUIT, -1 on a bad window.
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
// Looks for such a message without waiting; PM_REMOVE takes it.
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT options);
// Turns WM_KEYDOWN of a character key (Backspace, Tab, Return, Escape) into
// a posted WM_CHAR; printable characters come from the host as WM_CHAR.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
void PostQuitMessage(int exitCode);

// Every tap goes to this window until released (popup menus use it to close
// on a tap outside).
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// Virtual keys.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_APPS = 0x5D;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
// High bit set while the key is down.
SHORT GetKeyState(int virtualKey);
