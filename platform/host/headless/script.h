// The headless host's input script: one step a line.
//
//   tap X Y     stylus down and up at screen pixel (X, Y)
//   type TEXT   one Text event a character of TEXT (UTF-8, the rest of the line)
//   wait MS     lets MS milliseconds of virtual time pass
//   close       closes the program, as closing its window does
//   key NAME    a key pressed and released: a letter, escape, enter, space,
//               tab, backspace, up, down, left, right, home, end, pageup,
//               pagedown, f1, f10, alt or menu; shift+, ctrl+ and alt+ before
//               the name hold those keys around it (key shift+tab)
//   hover X Y   the pointer moves to screen pixel (X, Y) with no button held
//   outside     a click beside the screen (the black margin of a full screen)
//   minimise    the window goes out of sight
//   restore     it comes back
//
// Blank lines and lines whose first non-blank character is '#' are ignored;
// a line may start with blanks and end in "\r".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct ScriptStep {
    enum class Kind { Tap, Type, Wait, Close, Key, Hover, Outside, Minimise, Restore };
    Kind kind;
    int line;  // 1-based line of the script
    int x = 0;
    int y = 0;
    std::u32string text;
    std::uint32_t milliseconds = 0;
    int key = 0;             // virtual key
    unsigned modifiers = 0;  // MOD_* held around it
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Reads every step of the lines of `text`; false at the first bad line,
// described in `error`.
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);

// Reads the script file, or standard input for "-". False with one line for
// the user in `error` ("script.txt line 3: ..." or why the file cannot be read).
bool loadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace device
