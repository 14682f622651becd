// The store this process opened, shared by the key functions
// (registry.cpp), the start that reads and mends its files
// (store_recovery.cpp) and its writes (store_writes.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/registry/store.h"
#include "platform/device/system/system.h"

namespace device::registry {

enum class Backing {
    Memory,    // no usable file: changes last for the run
    File,      // this process owns the folder: every change is written
    ReadOnly,  // another process owns the folder: no change is allowed
};

// What the last good copy beside the file holds.
enum class Copy {
    Pending,  // nothing worth keeping yet: written with the first write of a value
    Held,     // the store as loaded, or a whole store written since: not written again
    Refused,  // a later program's, or one that cannot be written: never written
};

// A file that goes with the store's next write: written beside the store
// as `pending` in the same step, then renamed to `path`.
struct StagedFile {
    std::string pending;
    std::string path;
    std::string text;
};

// What the player has been told of failed saves this run, so that each is told once.
struct ToldFailures {
    bool store = false;
    bool copy = false;
    bool replays = false;
};

// Key handles are small even numbers from this one on, apart from the
// predefined roots.
constexpr std::uintptr_t FirstHandle = 0x100;

struct OpenStore {
    Store store = emptyStore();
    std::string file;    // the store file, links followed
    std::string folder;  // the folder it was opened in
    std::string lookedIn;  // the folder it was looked for in, even when kept in memory
    Backing backing = Backing::Memory;
    std::map<std::uintptr_t, KeyId> handles;
    std::uintptr_t nextHandle = FirstHandle;
    Copy copy = Copy::Pending;
    bool replaysFolderMade = false;  // made once a run, before its first replay
    std::vector<StagedFile> staged;
    // Values a query could not return whole (its buffer was too short):
    // replacing one keeps the store as it was aside.
    std::set<std::pair<KeyId, std::wstring>> cutShort;
    std::wstring playerNotice;  // what the player must be told of the store
    ToldFailures told;
};

extern OpenStore opened;

// Writes the store to the file, as one step with the files staged for it
// and with its last good copy when that is due.
system::WriteResult writeOpenedStore(const Store& store);

// A failed save the player is told of in the window, once a run.
enum class Failure { Store, LastGoodCopy, Replays };
void tellFailure(Failure failure);

}  // namespace device::registry
