// The store on the page: its files live in the browser's local storage, one
// item a file under the file's path, the content as on disk.
#pragma once

#include <string>

namespace device {

// Takes the lock of the store named `name` (empty: the default store), held
// while the page lives; a page that does not get it says so on the page.
// Returns the store's folder.
std::string openPageStore(const std::string& name);
// Whether this page holds the lock of the store in `folder`.
bool ownsPageStore(const std::string& folder);

}  // namespace device
