// The handheld shell's look: its colours and the few drawing primitives every
// bar, dialog and control is made of, all on the public GDI.
#pragma once

#include <string>

#include "platform/api/gdi.h"

namespace device::shell {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Face = RGB(192, 192, 192);    // push buttons, the menu bar
constexpr COLORREF Shadow = RGB(128, 128, 128);  // 3-D shadows, frames, disabled text
constexpr COLORREF Title = RGB(0, 0, 132);       // navigation bar, captions, highlight

// Fills a rectangle with a solid colour.
void fill(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel outline just inside the rectangle.
void frame(HDC dc, const RECT& rect, COLORREF colour);
// Two-pixel 3-D edges just inside the rectangle: a raised one for buttons, a
// sunken one for edit boxes, and the one-pixel sunken edge of statics.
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

RECT inset(RECT rect, int by);

// The focus mark: a dotted one-pixel outline just inside the rectangle,
// every other pixel black, as the shell marks the control with the focus.
void focusMark(HDC dc, const RECT& rect);

}  // namespace device::shell
