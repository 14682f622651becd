// Reading the registry file, replacing it atomically, and the files kept
// beside it: the last good copy, damaged files and stores set aside.
#pragma once

#include <string>

#include "platform/device/registry/store.h"
#include "platform/device/system/system.h"

namespace device::registry {

// The store file of a folder.
std::string storePath(const std::string& folder);
// The copy of the store file kept beside it.
std::string lastGoodPath(const std::string& file);
// The folder of the replays beside the store.
std::string replaysFolder(const std::string& folder);
// Renames a file beside the store when it is there: false when either path
// is empty (a run that may not write there), nothing has the name `from`,
// or the rename fails.
bool renameBeside(const std::string& from, const std::string& to);

using system::WriteResult;
// Replaces the file atomically with the store's text.
WriteResult writeStoreFile(const std::string& file, const Store& store);

enum class ReadResult {
    Read,
    Missing,
    Unreadable,  // `problem` says why; the file is left alone
    Damaged,     // `problem` says what is wrong with its content
    Later,       // a later program's format; `problem` is its version
};
ReadResult readStoreFile(const std::string& file, Store& store, std::string& problem);

// Copies the file whole to the name after the newest of <file>.bad,
// <file>.2.bad ... <file>.5.bad; once <file>.5.bad is taken the oldest
// (<file>.bad) goes and the others move down one. The file stays in place
// until a whole one replaces it. A file too large for a copy in memory is
// renamed instead. False (and `problem` set) when it cannot be set aside.
bool setAside(const std::string& file, std::string& setTo, std::string& problem);

// Writes the store beside the file, named as in setAside from <file>.kept
// ... <file>.5.kept; false when it cannot be written.
bool keepAside(const std::string& file, const Store& store, std::string& keptIn);

// Removes temporary files left in the store's folder, beside its file and
// in its replays folder by writes that never finished.
void removeLeftovers(const std::string& folder, const std::string& file);

}  // namespace device::registry
