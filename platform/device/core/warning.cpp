/*
 * Prints warnings to standard error, each with a prefix and a line break.
 */
#include "platform/api/warning.h"

#include <cstdio>

namespace warning {

void line(const std::string& text) { std::fprintf(stderr, "orbshift: %s\n", text.c_str()); }

}  // namespace warning
