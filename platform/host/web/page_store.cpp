/*
 * Asks for the lock of one store and remembers its folder and the answer, so ownership reads false
 * until openPageStore has run.
 */
#include "platform/host/web/page_store.h"

#include "platform/host/web/page.h"

namespace device {

namespace {

constexpr const char* DefaultFolder = "orbshift";

struct Claim {
    std::string folder;
    bool owner = false;
};

Claim& claim()
{
    static Claim instance;
    return instance;
}

}  // namespace

std::string openPageStore(const std::string& name)
{
    Claim& store = claim();
    // An empty name gives orbshift, the name a gives orbshift/a.
    store.folder = std::string(DefaultFolder) + (name.empty() ? "" : "/" + name);
    store.owner = orbshift_claim_store(store.folder.c_str()) != 0;
    return store.folder;
}

bool ownsPageStore(const std::string& folder) { return claim().owner && claim().folder == folder; }

}  // namespace device
