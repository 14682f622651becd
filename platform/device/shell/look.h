// The handheld shell's look: its colours and the few drawing primitives every
// bar, dialog and control is made of, all on the public GDI.
#pragma once

#include <string>

#include "platform/api/gdi.h"
#include "platform/api/windows.h"

namespace device::shell {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Face = RGB(192, 192, 192);       // push buttons, the menu bar
constexpr COLORREF Shadow = RGB(128, 128, 128);     // 3-D shadows, frames, disabled text
constexpr COLORREF Title = RGB(0, 0, 132);          // navigation bar, captions, highlight

// Fills a rectangle with a solid colour.
void fill(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel outline just inside the rectangle.
void frame(HDC dc, const RECT& rect, COLORREF colour);
// Two-pixel 3-D edges just inside the rectangle: a raised one for buttons, a
// sunken one for edit boxes; `thin` gives the one-pixel sunken edge of statics.
void raisedEdge(HDC dc, const RECT& rect);
void sunkenEdge(HDC dc, const RECT& rect);
void thinSunkenEdge(HDC dc, const RECT& rect);

// Draws text in the dialog font with a transparent background.
void drawText(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF colour);
int textWidth(HDC dc, const WCHAR* text, int count);
inline int textWidth(HDC dc, const std::wstring& text)
{
    return textWidth(dc, text.c_str(), static_cast<int>(text.size()));
}
int lineHeight();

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
RECT inset(RECT rect, int by);
bool contains(const RECT& rect, int x, int y);

// Client coordinates of a mouse message.
inline int pointerX(LPARAM lParam) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))); }
inline int pointerY(LPARAM lParam) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))); }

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
