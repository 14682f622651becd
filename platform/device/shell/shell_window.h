// What every window of the shell uses: its class, its state in
// GWLP_USERDATA, painting scopes, and the parameters of its messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api/windows.h"

namespace device::shell {

// Registers a class of the shell's own by name and window procedure.
void registerShellClass(LPCWSTR name, WNDPROC procedure);

// The window's text as a string.
std::wstring windowText(HWND window);

// RAII for BeginPaint / EndPaint and GetDC / ReleaseDC.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() { ReleaseDC(window_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

RECT clientRect(HWND window);
bool contains(const RECT& rect, int x, int y);

// Client coordinates of a mouse message.
inline int pointerX(LPARAM lParam)
{
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
}
inline int pointerY(LPARAM lParam)
{
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
}

// The per-window state the shell keeps in GWLP_USERDATA.
template <typename State>
State* stateOf(HWND window)
{
    return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
template <typename State>
void attachState(HWND window, State* state)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LPARAM>(state));
}

constexpr WPARAM commandWParam(int id, WORD code)
{
    return static_cast<WPARAM>(static_cast<WORD>(id)) | (static_cast<WPARAM>(code) << 16);
}

}  // namespace device::shell
