// A dialog template with every kind of control the shell has, and a
// procedure that records its commands and ends on IDOK.
#pragma once

#include <string>
#include <vector>

#include "platform/api/device.h"

namespace device::testdialog {

enum : WORD {
    Red = 101,
    Green = 102,
    Blue = 103,  // radio group
    Small = 111,
    Large = 112,  // radio group
    Sound = 121,
    Autorun = 122,  // check boxes
    Push = 131,
    Default = 132,
    Name = 141,   // single-line edit, limited to NameLimit
    Rules = 151,  // multi-line read-only edit
    LeftText = 161,
    CentreText = 162,
    RightText = 163,
    Code = 164,
    Gem = 165,
    ColourBox = 171,
    SizeBox = 172,
};
constexpr int NameLimit = 12;
constexpr int RulesLines = 30;

extern const DLGTEMPLATE dialog;
// "Line 1" .. "Line 30", separated by "\r\r\n" and "\r\n" in turn.
std::wstring rulesText();

struct Command {
    WORD id;
    WORD code;
    HWND control;
};
// Set by WM_INITDIALOG; the commands the procedure got since.
extern HWND window;
extern std::vector<Command> commands;

BOOL procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace device::testdialog
