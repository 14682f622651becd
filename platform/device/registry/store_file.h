// Reading the registry file and replacing it atomically.
#pragma once

#include <string>

#include "platform/device/registry/store.h"
#include "platform/device/system/system.h"

namespace device::registry {

// The store file of a folder.
std::string storePath(const std::string& folder);

using system::WriteResult;
// Replaces the store file atomically with the store's text.
WriteResult writeStoreFile(const std::string& folder, const Store& store);

enum class ReadResult {
    Read,
    Missing,
    Unreadable,  // `problem` says why; the file is left alone
    Damaged      // `problem` says what is wrong with its content
};
ReadResult readStoreFile(const std::string& folder, Store& store, std::string& problem);

// Renames a damaged store file to the first free name of registry.bad,
// registry.2.bad ... registry.9.bad; false (and `problem` set) when none is
// free or the rename fails.
bool moveAside(const std::string& folder, std::string& movedTo, std::string& problem);

// Removes temporary files left in the folder by writes that never finished.
void removeLeftovers(const std::string& folder);

}  // namespace device::registry
