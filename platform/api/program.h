// A program for the device: the entry point a host runs once the device is
// ready, and the resources the device serves it. A host takes one as an
// argument; it never names the program's own functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/resource_table.h"
#include "platform/api/types.h"

namespace device {

using EntryPoint = int (*)(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                           int showCommand);

// A place the device's keyboard cursor may rest on, in the main window's
// client coordinates: the cursor frames `rect`, and Enter or Space taps at
// its centre. The arrow
// keys and Home and End lead to the target of that index; -1 stays put.
struct KeyTarget {
    RECT rect;
    short left;
    short right;
    short up;
    short down;
    short home;
    short end;
};

// The targets the cursor walks at the moment (the program's screen decides
// them); `count` 0: none, the keys go to the program as they are.
struct KeyTargets {
    const KeyTarget* targets;
    int count;
};
using KeyTargetsNow = KeyTargets (*)();

// What the command line's saved-state options run instead of the game, each
// on the device with the store open (--stats, --export FILE, --import FILE);
// the window's statistics panel shows statsTable too. Null: none.
// Rows of cells, the first the headings.
using TableRows = std::vector<std::vector<std::string>>;
struct SavedStateCommands {
    TableRows (*statsTable)() = nullptr;
    // False when nothing can be exported or the file is refused; `message`
    // is one line for the player.
    bool (*exportProgress)(std::vector<BYTE>& file, std::string& message) = nullptr;
    bool (*importProgress)(const std::vector<BYTE>& file, std::string& message) = nullptr;
};
// No file that exportProgress writes is longer.
constexpr std::size_t MaxProgressFileSize = std::size_t{8} << 20;

struct Program {
    EntryPoint entry;
    const ResourceTable* resources;
    KeyTargetsNow keyTargets = nullptr;  // null: no keyboard cursor
    SavedStateCommands savedState = {};
};

}  // namespace device
