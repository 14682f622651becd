// A problem the user must be told of: one line on standard error, after the
// program's name ("orbshift: LINE"). The device, the hosts and the game all
// write such lines through it.
#pragma once

#include <string>

namespace warning {
void line(const std::string& text);
}  // namespace warning
