/*
 * Draws a topmost bar across the top of the screen and turns a tap on its "ok" into a WM_COMMAND
 * for the foreground window. Title and button are worked out from the foreground window at each
 * paint, so a change of foreground needs just a repaint through refreshNavigationBar. The state
 * kept is the bar's handle and whether the button is pressed; createNavigationBar sets both up and
 * WM_DESTROY clears them.
 */
#include "platform/device/shell/navigation_bar.h"

#include "platform/device/screen.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/look.h"
#include "platform/device/shell/menu_bar.h"
#include "platform/device/shell/popup_menu.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

constexpr RECT OkButton{ScreenWidth - 32, 4, ScreenWidth - 5, NavigationBarHeight - 4};
constexpr int TitleLeft = 6;
// Owner chains are short; the bound keeps a cycle from hanging the bar.
constexpr int LongestOwnerChain = 16;

struct NavigationBar {
    bool pressed = false;
};

HWND& barWindow()
{
    static HWND window = nullptr;
    return window;
}

// The "ok" as a rounded white outline, filled while pressed.
void paintOk(HDC dc, bool pressed)
{
    const RECT& r = OkButton;
    if (pressed) {
        fill(dc, r, White);
    }
    frame(dc, r, White);
    // Painting the four corner pixels in the bar's colour makes the square frame look rounded.
    for (RECT corner :
         {RECT{r.left, r.top, r.left + 1, r.top + 1}, RECT{r.right - 1, r.top, r.right, r.top + 1},
          RECT{r.left, r.bottom - 1, r.left + 1, r.bottom},
          RECT{r.right - 1, r.bottom - 1, r.right, r.bottom}}) {
        fill(dc, corner, Title);
    }
    drawText(dc, L"ok", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, pressed ? Title : White);
}

void paint(HWND window, HDC dc)
{
    const NavigationBar* bar = stateOf<NavigationBar>(window);
    RECT client = clientRect(window);
    fill(dc, client, Title);
    bool ok = okTarget() != nullptr;
    HWND titled = titleWindow(GetForegroundWindow());
    // The title stops 4 pixels short of the button, or of the bar's right edge while no button is
    // shown.
    RECT title{TitleLeft, 0, (ok ? OkButton.left : client.right) - 4, client.bottom};
    drawText(dc, titled ? windowText(titled) : L"", title, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             White);
    if (ok) {
        paintOk(dc, bar && bar->pressed);
    }
}

void setPressed(HWND window, NavigationBar& bar, bool pressed)
{
    // Redraws at once, but just on a change, so a pointer moving within the button causes no
    // repainting.
    if (bar.pressed != pressed) {
        bar.pressed = pressed;
        WindowDC dc(window);
        paint(window, dc.dc());
    }
}

LRESULT navigationBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    NavigationBar* bar = stateOf<NavigationBar>(window);
    // Messages sent while CreateWindowExW runs arrive before the state is attached, and those
    // after WM_DESTROY find it detached; both take the default path.
    if (!bar) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    bool onOk = contains(OkButton, pointerX(lParam), pointerY(lParam));
    switch (message) {
    case WM_PAINT: {
        PaintScope scope(window);
        paint(window, scope.dc());
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (onOk && okTarget()) {
            setPressed(window, *bar, true);
            // The capture keeps moves and the release coming here when the pointer slides off the
            // bar.
            SetCapture(window);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == window) {
            // Sliding off the button lifts it and sliding back presses it again, so a tap can be
            // abandoned.
            setPressed(window, *bar, onOk);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        if (bar->pressed) {
            // The button is drawn released before the command goes out, since SendMessageW returns
            // only when the target has handled it.
            setPressed(window, *bar, false);
            // The target is looked up again, as the foreground window may have changed since the
            // press.
            if (HWND target = onOk ? okTarget() : nullptr) {
                SendMessageW(target, WM_COMMAND, commandWParam(IDOK, 0), 0);
            }
        }
        return 0;
    case WM_DESTROY:
        attachState<NavigationBar>(window, nullptr);
        delete bar;
        barWindow() = nullptr;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void createNavigationBar()
{
    registerShellClass(NavigationBarClass, navigationBarProc);

    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, NavigationBarClass, L"", WS_POPUP, 0, 0, ScreenWidth,
                        NavigationBarHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return;
    }
    // Attached before the window is shown, so that its first WM_PAINT finds the state.
    attachState(window, new NavigationBar);
    barWindow() = window;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

HWND navigationBar() { return barWindow(); }

void refreshNavigationBar()
{
    if (HWND window = barWindow()) {
        WindowDC dc(window);
        paint(window, dc.dc());
    }
}

HWND titleWindow(HWND foreground)
{
    HWND window = foreground;
    // Climbs from owner to owner until a window has a title of its own to show: a popup leads to
    // its owner, and a dialog without a caption to the window that opened it. A dialog with a
    // caption, one without an owner, or an ordinary window ends the climb. A null foreground gives
    // null.
    for (int depth = 0; window && depth < LongestOwnerChain; ++depth) {
        if (window == barWindow()) {
            return nullptr;
        }
        HWND owner = menuBarOwner(window);
        if (!owner) {
            owner = popupMenuOwner(window);
        }
        if (!owner) {
            const Dialog* dialog = findDialog(window);
            if (!dialog || !windowText(window).empty() || !dialog->owner) {
                return window;
            }
            owner = dialog->owner;
        }
        window = owner;
    }
    return window;
}

HWND okTarget()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground || !IsWindow(foreground) || foreground == barWindow()) {
        return nullptr;
    }
    // A dialog decides by its doneButton flag. Any other window gets the "ok" itself, unless it is
    // a menu bar or popup.
    if (const Dialog* dialog = findDialog(foreground)) {
        return dialog->doneButton ? foreground : nullptr;
    }
    if (menuBarOwner(foreground) || popupMenuOwner(foreground)) {
        return nullptr;
    }
    return foreground;
}

}  // namespace device::shell
