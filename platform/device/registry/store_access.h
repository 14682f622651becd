// Opening and closing the registry's store file, and what the player must be
// told of it.
#pragma once

#include <string>

namespace device {

// Opens the store file in the folder (created when missing).
void openStore(const std::string& folder);
void closeStore();
// The folder of the store open now, for the replays beside it; empty when
// the store is kept in memory, or when `toWrite` and another process owns it.
std::string storeFolder(bool toWrite);
// The folder the store was looked for in, even when it is kept in memory:
// the files beside it may be read for showing, never written. Empty when
// there is none.
std::string folderLookedIn();
// What the player must be told of the store opened last, once: it was
// damaged, and its settings were lost or this run cannot save; empty when
// nothing was lost.
std::wstring takeStoreNotice();
// Whether such a notice waits: a save of the run failed since.
bool storeNoticeWaits();
// Shows that notice, when there is one, in a message box of no owner.
void showStoreNotice();
// The folder from --home, else ORBSHIFT_HOME, else $XDG_DATA_HOME/orbshift,
// else ~/.local/share/orbshift.
std::string defaultStoreFolder(const std::string& homeOption);

}  // namespace device
