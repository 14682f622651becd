/*
 * Gives the shell's windows their common helpers for registering a class and for reading a
 * window's text and client area.
 */
#include "platform/device/shell/shell_window.h"

#include <vector>

namespace device::shell {

void registerShellClass(LPCWSTR name, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

std::wstring windowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // One extra place for the terminating null, which the returned string leaves out.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(length) + 1);
    int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

RECT clientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

bool contains(const RECT& rect, int x, int y)
{
    // Right and bottom are exclusive, so rectangles that touch share no point.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace device::shell
