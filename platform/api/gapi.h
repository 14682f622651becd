// The direct frame-buffer interface and the hardware buttons.
#pragma once

#include "platform/api/types.h"

constexpr DWORD GX_FULLSCREEN = 0x01;
constexpr DWORD kfDirect565 = 0x80;

struct GXDisplayProperties {
    DWORD cxWidth;
    DWORD cyHeight;
    LONG cbxPitch;  // bytes from a pixel to the one on its right; may be negative
    LONG cbyPitch;  // bytes from a pixel to the one below it; may be negative
    LONG cBPP;
    DWORD ffFormat;
};

int GXOpenDisplay(HWND window, DWORD flags);
int GXCloseDisplay();
// Address of the screen's pixel (0, 0) until GXEndDraw; null while suspended.
// While a window lies above the one the display was opened for, it is the
// address of a copy, of which GXEndDraw shows only that window's visible part.
void* GXBeginDraw();
int GXEndDraw();
GXDisplayProperties GXGetDisplayProperties();
int GXSuspend();
int GXResume();

// Dynamic libraries: only "coredll.dll" is known, and in it "UnregisterFunc1".
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
using UnregisterFunc1Proc = BOOL (*)(UINT modifiers, UINT virtualKey);

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);
static_assert(sizeof(GXDisplayProperties) == 24, "the properties record is 24 bytes");
