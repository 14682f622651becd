// Basic types of the handheld's system interfaces: integer widths, handles,
// rectangles and the helpers the game's code uses with them.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using WCHAR = wchar_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using COLORREF = DWORD;

// Message parameters are pointer-sized, as on the device.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque pointers to distinct incomplete types, so that a window
// can never be passed where a device context is expected.
#define ORBSHIFT_DECLARE_HANDLE(name)                                                              \
    struct name##Object;                                                                           \
    using name = name##Object*  // NOLINT(bugprone-macro-parentheses): the name of a type
ORBSHIFT_DECLARE_HANDLE(HWND);
ORBSHIFT_DECLARE_HANDLE(HDC);
ORBSHIFT_DECLARE_HANDLE(HINSTANCE);
ORBSHIFT_DECLARE_HANDLE(HICON);
ORBSHIFT_DECLARE_HANDLE(HMENU);
ORBSHIFT_DECLARE_HANDLE(HACCEL);
ORBSHIFT_DECLARE_HANDLE(HRSRC);
ORBSHIFT_DECLARE_HANDLE(HKEY);

ORBSHIFT_DECLARE_HANDLE(HCURSOR);
#undef ORBSHIFT_DECLARE_HANDLE

// Every GDI object (bitmap, brush) is an HGDIOBJ; HBITMAP and HBRUSH are other
// names of that one handle type, so any GDI object goes where one is asked for.
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HMODULE = HINSTANCE;
using HGLOBAL = const void*;
using HANDLE = void*;
using FARPROC = void (*)();

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct POINT {
    LONG x;
    LONG y;
};

constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t value) { return static_cast<BYTE>(value & 0xFF); }
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(low)) |
                               (static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(low)) |
                               (static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<BYTE>(g) << 8) |
                                 (static_cast<DWORD>(static_cast<BYTE>(b)) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Integer resource identifiers travel as pointer values below 0x10000.
inline LPCWSTR MAKEINTRESOURCEW(unsigned id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name)
{
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}
