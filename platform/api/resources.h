// Resources compiled into the program, found by numeric identifier.
#pragma once

#include "platform/api/types.h"

// Resource types; custom types are named by string (L"WAVE").
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCEW(4);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_ACCELERATOR = MAKEINTRESOURCEW(9);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes, valid for the whole run.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);

// A 24-bit or 8-bit (palette) bitmap; delete it with DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// Copies string `id` into the buffer, zero-terminated; returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
