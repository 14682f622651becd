// Files of the saved-state folder beside the store and its replays (the
// statistics, the store as it was before an import), named by letters,
// digits, '-' and '.'; on the page, local storage items beside the store.
// A write replaces the whole file atomically, as the store's writes do. Only
// the process that owns the store writes; a run whose store is in memory,
// or that has none, has no such files.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/types.h"

namespace savedfiles {

// False when there is no such file, or it is longer than `limit` (then
// `bytes` holds more than `limit` bytes, so that the caller can tell).
bool readFile(const char* name, std::size_t limit, std::vector<BYTE>& bytes);
bool writeFile(const char* name, const std::vector<BYTE>& bytes);
// Replaces what had the new name; false when nothing had the old one.
bool renameFile(const char* from, const char* to);
// Whether this run owns the store and so may write these files.
bool writable();
// Whether this run read the store from its folder, and so may read these
// files (false: it keeps the saved state in memory).
bool readable();

}  // namespace savedfiles
