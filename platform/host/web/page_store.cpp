#include "platform/host/web/page_store.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/device/registry/store_file.h"
#include "platform/host/web/page.h"

namespace device {

namespace {

constexpr const char* DefaultStoreName = "orbshift";

struct PageStore {
    std::string key;  // in local storage
    bool owner = false;
    bool refused = false;  // local storage said no: told once, tried again at each change
    std::vector<std::uint8_t> kept;
    struct stat keptFile {};
};

PageStore& pageStore()
{
    static PageStore instance;
    return instance;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtime == b.st_mtime;
}

}  // namespace

void openPageStore(const std::string& name)
{
    PageStore& store = pageStore();
    store.key = std::string(DefaultStoreName) + (name.empty() ? "" : ":" + name);
    store.owner = orbshift_claim_store(store.key.c_str()) != 0;
    mkdir(PageStoreFolder, 0700);
    const int size = orbshift_stored_size(store.key.c_str());
    if (size < 0) {
        return;
    }
    store.kept.resize(static_cast<std::size_t>(size));
    orbshift_stored_bytes(store.key.c_str(), store.kept.data());
    const std::string path = registry::storePath(PageStoreFolder);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(store.kept.data()), static_cast<std::streamsize>(store.kept.size()));
    stat(path.c_str(), &store.keptFile);
}

bool ownsPageStore() { return pageStore().owner; }

void keepPageStore()
{
    PageStore& store = pageStore();
    if (!store.owner) {
        return;
    }
    const std::string path = registry::storePath(PageStoreFolder);
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || sameFile(file, store.keptFile)) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    store.keptFile = file;
    if (bytes == store.kept) {
        return;
    }
    if (orbshift_keep_store(store.key.c_str(), bytes.data(), static_cast<int>(bytes.size())) == 0) {
        if (!store.refused) {
            std::fputs("orbshift: the browser's local storage refused the saved state; it is not kept\n", stderr);
        }
        store.refused = true;
        return;
    }
    store.kept = std::move(bytes);
}

}  // namespace device
