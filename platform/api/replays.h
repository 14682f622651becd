// Replays: the files that keep them beside the saved state, and what the
// program was started with besides the store (a replay to watch, a seed to
// share).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/types.h"

namespace replays {

// A longer file is not read.
constexpr std::size_t MaxFileSize = std::size_t{1} << 16;

// Files of the store folder's "replays" folder (on the page, in local
// storage next to the store), named by letters, digits, '-' and '.'. A
// write replaces the whole file atomically, as the store's writes do. Only
// the process that owns the store writes; a run without a store has none.
bool readFile(const char* name, std::vector<BYTE>& bytes);
bool writeFile(const char* name, const std::vector<BYTE>& bytes);
// Writes the file with the store's next change, in one step with it: the
// file waits beside the store until the store is written, then takes its
// place. A kill between the two leaves it pending; the next start reads it
// and settles it, in its place when `keep` (it belongs to the store as
// read) or removed. Nothing is written when the store is not.
bool writeWithStore(const char* name, const std::vector<BYTE>& bytes);
bool readPending(const char* name, std::vector<BYTE>& bytes);
void settlePending(const char* name, bool keep);
// Replaces what had the new name; false when nothing had the old one.
bool renameFile(const char* from, const char* to);
void removeFile(const char* name);

// The replay the program was started to show (--replay), null when none:
// such a run has no store.
const std::vector<BYTE>* toWatch();
// The seed the next new game takes in place of the tick count (--seed), 0
// when none; taking it clears it.
DWORD takeSharedSeed();

}  // namespace replays
