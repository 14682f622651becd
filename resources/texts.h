// Texts of the dialogs that the game's code sets at run time.
#pragma once

// The rules shown by the rules dialog: 42 lines separated by "\r\r\n", no
// break after the last one.
extern const wchar_t rulesText[];
