// The lock that makes one process the owner of a store folder. The registry
// asks it before writing, the instance service before listening; whichever
// asks first takes it.
#pragma once

#include <string>

namespace device::instance {

enum class LockState {
    Owner,       // this process holds <folder>/lock
    Taken,       // another process holds it: this one must not write the store
    Unavailable  // the lock file cannot be made; `problem` says why
};

// Takes the folder's lock without waiting. Asking again for the same folder
// gives the same answer; asking for another folder lets the first one go.
LockState claimFolderLock(const std::string& folder, std::string& problem);
void releaseFolderLock();

}  // namespace device::instance
