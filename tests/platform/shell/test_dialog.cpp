/*
 * Defines a dialog whose state tests can follow from outside while its modal loop runs. On
 * WM_INITDIALOG the procedure publishes the window handle, empties the command list and fills the
 * controls; after that each WM_COMMAND is appended, and IDOK ends the dialog. Nothing resets the
 * two globals when it closes, so the commands can still be read afterwards, while the handle is
 * then stale.
 */
#include "tests/platform/shell/test_dialog.h"

namespace device::testdialog {

namespace {

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// WS_GROUP on Red and Small splits the radio buttons into two sets: choosing Large clears Small
// but leaves Red alone. The four numbers after the extended style are x, y, width and height in
// dialog units. The 500 in the Gem entry is the id of the fixture's bitmap.
const DLGITEMTEMPLATE items[] = {
    {Child | BS_AUTORADIOBUTTON | WS_GROUP, 0, 8, 12, 60, 10, Red, WC_BUTTON, L"Red", 0},
    {Child | BS_AUTORADIOBUTTON, 0, 8, 24, 60, 10, Green, WC_BUTTON, L"Green", 0},
    {Child | BS_AUTORADIOBUTTON, 0, 8, 36, 60, 10, Blue, WC_BUTTON, L"Blue", 0},
    {Child | BS_AUTORADIOBUTTON | WS_GROUP, 0, 84, 12, 60, 10, Small, WC_BUTTON, L"Small", 0},
    {Child | BS_AUTORADIOBUTTON, 0, 84, 24, 60, 10, Large, WC_BUTTON, L"Large", 0},
    {Child | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 84, 36, 60, 10, Sound, WC_BUTTON, L"Sound", 0},
    {Child | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 54, 60, 10, Autorun, WC_BUTTON, L"Autorun", 0},
    {Child | SS_LEFT, 0, 4, 66, 48, 8, LeftText, WC_STATIC, L"Left", 0},
    {Child | SS_CENTER, 0, 54, 66, 50, 8, CentreText, WC_STATIC, L"Centre", 0},
    {Child | SS_RIGHT, 0, 106, 66, 48, 8, RightText, WC_STATIC, L"Right", 0},
    {Child | SS_CENTER | SS_SUNKEN, 0, 4, 77, 70, 10, Code, WC_STATIC, L"0123456789AB", 0},
    {Child | SS_BITMAP, 0, 80, 77, 10, 9, Gem, WC_STATIC, nullptr, 500},
    {Child | BS_PUSHBUTTON, 0, 96, 76, 28, 14, Push, WC_BUTTON, L"Push", 0},
    {Child | BS_DEFPUSHBUTTON, 0, 126, 76, 28, 14, Default, WC_BUTTON, L"Default", 0},
    {Child | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, 0, 4, 94, 150, 14, Name, WC_EDIT,
     L"", 0},
    {Child | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 4, 112, 150, 50, Rules,
     WC_EDIT, L"", 0},
    {Child | BS_GROUPBOX, 0, 4, 2, 72, 50, ColourBox, WC_BUTTON, L"Colour", 0},
    {Child | BS_GROUPBOX | WS_GROUP, 0, 80, 2, 74, 50, SizeBox, WC_BUTTON, L"Size", 0},
};

}  // namespace

// DS_CENTER places the box, so x and y stay 0. The size must hold the items: the lowest ends at
// 112 + 50 = 162 of 165 units, the widest at 4 + 150 = 154 of 158.
const DLGTEMPLATE dialog = {WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT | DS_CENTER,
                            0,
                            0,
                            0,
                            158,
                            165,
                            L"",
                            8,
                            L"MS Sans Serif",
                            items,
                            static_cast<WORD>(sizeof items / sizeof items[0])};

HWND window = nullptr;
std::vector<Command> commands;

std::wstring rulesText()
{
    std::wstring text;
    for (int line = 1; line <= RulesLines; ++line) {
        if (line > 1) {
            text += line % 2 ? L"\r\r\n" : L"\r\n";
        }
        text += L"Line " + std::to_wstring(line);
    }
    return text;
}

BOOL procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        window = box;
        commands.clear();
        SendDlgItemMessageW(box, Name, EM_LIMITTEXT, NameLimit, 0);
        SetDlgItemTextW(box, Rules, rulesText().c_str());
        // The done button puts "ok" in the navigation bar, which sends IDOK. The template has no
        // control with that id; its Default button has an id of its own and does not close the
        // dialog.
        SHINITDLGINFO info{SHIDIM_FLAGS, box, SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN};
        SHInitDialog(&info);
        return TRUE;
    }
    case WM_COMMAND:
        // Recorded before the check for IDOK, so the closing command is in the list too.
        commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        if (LOWORD(wParam) == IDOK) {
            EndDialog(box, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace device::testdialog
