// The move trace: lines on standard output when the host runs with --trace.
#pragma once

namespace trace {
bool enabled();
// Writes one line (without its newline) and flushes it.
void line(const char* text);
// A line for a host that reads out how the game goes, never printed: the
// printed trace keeps its fixed shape.
void readerLine(const char* text);
}  // namespace trace
