// Reading the registry file and replacing it atomically.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/device/registry/store.h"

namespace device::registry {

// The steps of a replacement that can fail, one call each, so that a test
// can make any of them fail and see the previous file survive.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Returns the number of bytes written.
    virtual std::size_t write(std::FILE* file, const char* data, std::size_t size);
    virtual bool flush(std::FILE* file);
    virtual bool sync(std::FILE* file);
    virtual bool rename(const std::string& from, const std::string& to);
    virtual bool syncFolder(const std::string& folder);
};

// The operations used from now on (null: the real ones).
void setFileOps(FileOps* ops);

// The store file of a folder.
std::string storePath(const std::string& folder);

enum class WriteResult {
    Written,
    Failed,     // the previous file is untouched
    NotDurable  // the new file is in place, but the folder could not be synced
};
// Writes the store to a temporary file in the folder, syncs it and renames
// it over the store file.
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
