#include "platform/host/web/page_store.h"

#include <cstdlib>
#include <map>

#include "platform/host/web/page.h"

namespace device {

namespace {

constexpr const char* PlayerPrefix = "orbshift";
constexpr const char* HeadlessPrefix = "orbshift-headless";

struct Claim {
    std::string folder;
    bool owner = false;
    bool inMemory = false;
    std::map<std::string, std::string> memoryItems;
};

Claim& claim()
{
    static Claim instance;
    return instance;
}

// The folder of the page on its site ("/games/orbshift" for
// /games/orbshift/index.html), empty at the site's top, so that two copies
// of the page on one site keep two stores.
std::string pageFolder()
{
    char* path = orbshift_page_path();
    std::string folder = path != nullptr ? path : "";
    std::free(path);
    folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    return folder;
}

// A name from the page's address as one path part that no other name gives:
// every byte but a letter, a digit or a dash as %XX.
std::string escapedName(const std::string& name)
{
    constexpr const char* Hex = "0123456789ABCDEF";
    std::string escaped = "home-";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        }
    }
    return escaped;
}

}  // namespace

std::string openPageStore(PageStoreKind kind, const std::string& name)
{
    Claim& store = claim();
    // A store in memory lasts as long as the page, for every run on it (an
    // import runs the program again on what it merged).
    store.inMemory = kind == PageStoreKind::HeadlessInMemory;
    switch (kind) {
    case PageStoreKind::Player: store.folder = PlayerPrefix + pageFolder(); break;
    case PageStoreKind::HeadlessNamed:
        store.folder = HeadlessPrefix + pageFolder() + "/" + escapedName(name);
        break;
    case PageStoreKind::HeadlessInMemory: store.folder = "run"; break;
    }
    store.owner = store.inMemory || orbshift_claim_store(store.folder.c_str()) != 0;
    return store.folder;
}

bool ownsPageStore(const std::string& folder) { return claim().owner && claim().folder == folder; }

int storeItemSize(const std::string& path)
{
    const Claim& store = claim();
    if (!store.inMemory) {
        return orbshift_item_size(path.c_str());
    }
    const auto found = store.memoryItems.find(path);
    return found == store.memoryItems.end() ? -1 : static_cast<int>(found->second.size());
}

void storeItemBytes(const std::string& path, char* bytes)
{
    const Claim& store = claim();
    if (!store.inMemory) {
        orbshift_item_bytes(path.c_str(), bytes);
        return;
    }
    const auto found = store.memoryItems.find(path);
    if (found != store.memoryItems.end()) {
        found->second.copy(bytes, found->second.size());
    }
}

bool setStoreItem(const std::string& path, const std::string& bytes)
{
    Claim& store = claim();
    if (store.inMemory) {
        store.memoryItems[path] = bytes;
        return true;
    }
    return orbshift_set_item(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
}

void removeStoreItem(const std::string& path)
{
    Claim& store = claim();
    if (store.inMemory) {
        store.memoryItems.erase(path);
    } else {
        orbshift_remove_item(path.c_str());
    }
}

}  // namespace device
