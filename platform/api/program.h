// A program for the device: the entry point a host runs once the device is
// ready, and the resources the device serves it. A host takes one as an
// argument; it never names the program's own functions.
#pragma once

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

struct Program {
    EntryPoint entry;
    const ResourceTable* resources;
    KeyTargetsNow keyTargets = nullptr;  // null: no keyboard cursor
};

}  // namespace device
