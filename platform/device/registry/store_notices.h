// What the player is told in the window of the saved progress: the texts,
// apart from the policy that decides when.
#pragma once

#include <string>

namespace device::notices {

// The run keeps its settings in memory: nothing of it is saved in the
// folder (empty: no folder for it is known).
std::wstring keptInMemory(const std::string& folder);
// The store file was damaged: its last good copy was used (`recovered`) or
// the game starts afresh with the damaged file kept as `setTo`; when it
// could not be copied aside (`saving` false), nothing of the run is saved.
std::wstring damaged(bool recovered, bool saving, const std::string& setTo);
// The store was written by a later version of the program.
std::wstring laterStore(const std::string& version);
// The first save of the run that failed: the store, its last good copy or
// the replays beside it, in the folder.
std::wstring storeNotSaved(const std::string& folder);
std::wstring lastGoodCopyNotSaved(const std::string& folder);
std::wstring replaysNotSaved(const std::string& folder);

}  // namespace device::notices
