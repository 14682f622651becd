// The shell: menu bar and menus, accelerators, dialogs and their controls,
// message boxes, and the navigation bar's "ok" button.
#pragma once

#include "platform/api/types.h"
#include "platform/api/windows.h"

// ---- Menus and the menu bar ------------------------------------------------

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr short I_IMAGENONE = -2;

// Sent to the menu bar: lParam the bar button's command; returns the HMENU
// of that button's popup.
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // RCDATA bar description and menu resource of this id
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the bar's window
    COLORREF clrBk;
};

// The rows of the menu bar, at the foot of the screen.
constexpr int MenuBarHeight = 26;

// Creates the bar as a window of its own over the bottom MenuBarHeight rows.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// Command of the item at a position; 0 for a separator, -1 past the end.
UINT GetMenuItemID(HMENU menu, int position);

// Accelerator entries. fVirt: FVIRTKEY with FCONTROL / FSHIFT / FALT.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// A WM_KEYDOWN matching an entry becomes WM_COMMAND (high word 1) sent to
// the window; returns non-zero when it did.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);

// ---- Dialogs -----------------------------------------------------------------

// Dialog styles.
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CENTER = 0x0800;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_SUNKEN = 0x1000;

// Button messages and states.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;

// Edit messages. EM_GETLINE: wParam the line, lParam the buffer whose first
// word holds its capacity in characters; returns the characters copied.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;

// Scroll-bar requests in WM_VSCROLL.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBTRACK = 5;

// Control classes named in templates.
constexpr const WCHAR* WC_BUTTON = L"BUTTON";
constexpr const WCHAR* WC_EDIT = L"EDIT";
constexpr const WCHAR* WC_STATIC = L"STATIC";

// One control of a dialog template, in dialog units. For an SS_BITMAP static
// the text is null and `resource` names the bitmap.
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
    LPCWSTR windowClass;
    LPCWSTR text;
    WORD resource;
};

// A dialog template as C++ data: the RT_DIALOG resource's bytes are this record.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR caption;
    WORD pointSize;
    LPCWSTR typeface;
    const DLGITEMTEMPLATE* items;
    WORD cdit;
};

using DLGPROC = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog modally over the owner; returns EndDialog's result. While
// it runs taps outside it are ignored; a WM_QUIT taken ends the loop and is
// posted again.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Handheld shell ----------------------------------------------------------

constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};

// SHIDIF_DONEBUTTON puts the "ok" button in the navigation bar for the dialog.
BOOL SHInitDialog(SHINITDLGINFO* info);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// ---- Message boxes ---------------------------------------------------------

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// Modal; returns IDOK or IDCANCEL.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- Menu resources ----------------------------------------------------------

// A menu resource as C++ data: popups in bar order, each with its items. An
// item with id 0 and no text is a separator.
struct MENUITEMTEMPLATE {
    UINT id;
    LPCWSTR text;
};
struct MENUPOPUPTEMPLATE {
    LPCWSTR text;
    const MENUITEMTEMPLATE* items;
    WORD count;
};
struct MENUTEMPLATE {
    const MENUPOPUPTEMPLATE* popups;
    WORD count;
};
