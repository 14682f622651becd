// A program for the device: the entry point a host runs once the device is
// ready, and the resources the device serves it. A host takes one as an
// argument; it never names the program's own functions.
#pragma once

#include "platform/api/resource_table.h"
#include "platform/api/types.h"

namespace device {

using EntryPoint = int (*)(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                           int showCommand);

struct Program {
    EntryPoint entry;
    const ResourceTable* resources;
};

}  // namespace device
