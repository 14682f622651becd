// The store of a page: its files are items of local storage, one item a
// file under the file's path, the content as on disk; or, for a headless run
// that names no store, items in memory that last as long as the page.
#pragma once

#include <string>

namespace device {

// Which store a page opens. The player's page opens the player's store, one
// for the page's folder on its site. A headless run (tests, tools) never
// does: a named one opens a store of its own name space, apart from every
// player's, and an unnamed one a store in memory.
enum class PageStoreKind { Player, HeadlessNamed, HeadlessInMemory };

// Takes the lock of the store (its name counts for HeadlessNamed only), held
// while the page lives; a page that does not get it says so on the page.
// Returns the store's folder.
std::string openPageStore(PageStoreKind kind, const std::string& name);
// Whether this page holds the lock of the store in `folder`.
bool ownsPageStore(const std::string& folder);

// The open store's files, as the page's system services see them: a file's
// size (-1: none, -2: the store cannot be read), its bytes, replacing it
// (false when refused) and removing it.
int storeItemSize(const std::string& path);
void storeItemBytes(const std::string& path, char* bytes);
bool setStoreItem(const std::string& path, const std::string& bytes);
void removeStoreItem(const std::string& path);

}  // namespace device
