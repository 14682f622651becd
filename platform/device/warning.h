// The one way the device and its hosts tell the user of a problem: a line on
// standard error, after the program's name.
#pragma once

#include <string>

namespace device {

// Writes "orbshift: LINE" and a newline to standard error.
void warn(const std::string& line);

}  // namespace device
