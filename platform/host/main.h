// The body of a program's main on the device's hosts.
#pragma once

#include "platform/api/program.h"

namespace device {

// Reads the host options of the command line (see --help), runs the program
// on the host they choose and returns the process's exit status.
int hostMain(int argc, char** argv, const Program& program);

}  // namespace device
