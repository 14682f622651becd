// The resources written as C++ data, gathered into the table by resource_table.cpp.
#pragma once

#include <cstddef>

#include "platform/api/shell.h"

extern const DLGTEMPLATE topTenDialog;
extern const DLGTEMPLATE optionsDialog;
extern const DLGTEMPLATE rulesDialog;
extern const DLGTEMPLATE supportDialog;
extern const DLGTEMPLATE aboutDialog;
extern const DLGTEMPLATE gameOverDialog;
extern const DLGTEMPLATE enterNameDialog;

// Menu 102: the popups "Game" and "Help".
extern const MENUTEMPLATE gameMenu;
// RCDATA 102: the menu id, the button count, then seven words a button.
extern const WORD menuBarDescription[];
extern const std::size_t menuBarDescriptionWords;

extern const ACCEL accelerators[];
extern const std::size_t acceleratorCount;

struct StringResource {
    WORD id;
    const WCHAR* text;
};
extern const StringResource strings[];
extern const std::size_t stringCount;
