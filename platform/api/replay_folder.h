// The files that keep replays beside the saved state.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/types.h"

namespace replay_folder {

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

}  // namespace replay_folder
