#include "platform/device/warning.h"

#include <cstdio>

namespace device {

void warn(const std::string& line) { std::fprintf(stderr, "orbshift: %s\n", line.c_str()); }

}  // namespace device
