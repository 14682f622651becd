// The store on the page: the store folder lives in the program's memory, and
// its file is kept in the browser's local storage in the format it has on disk.
#pragma once

#include <string>

namespace device {

// The folder the device opens as its store.
constexpr const char* PageStoreFolder = "/orbshift";

// Takes the lock of the store named `name` (empty: the default store) and
// puts its stored file in the folder. A page that does not get the lock says
// so on the page, and never writes local storage.
void openPageStore(const std::string& name);
// Whether this page holds the store's lock.
bool ownsPageStore();
// Writes the store file to local storage when it changed since it was last kept.
void keepPageStore();

}  // namespace device
