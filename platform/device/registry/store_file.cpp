#include "platform/device/registry/store_file.h"

#include "platform/device/registry/store_format.h"
#include "platform/device/system/system.h"

namespace device::registry {

namespace {

constexpr char FileName[] = "registry";

}  // namespace

std::string storePath(const std::string& folder) { return folder + '/' + FileName; }

WriteResult writeStoreFile(const std::string& folder, const Store& store)
{
    return system::replaceFile(storePath(folder), formatStore(store));
}

ReadResult readStoreFile(const std::string& folder, Store& store, std::string& problem)
{
    std::string text;
    switch (system::readFile(storePath(folder), MaxFileSize, text, problem)) {
    case system::ReadResult::Missing:
        return ReadResult::Missing;
    case system::ReadResult::Unreadable:
        return ReadResult::Unreadable;
    case system::ReadResult::Read:
        break;
    }
    if (text.size() > MaxFileSize) {
        problem = "larger than " + std::to_string(MaxFileSize >> 20) + " MiB";
        return ReadResult::Damaged;
    }
    return parseStore(text, store, problem) ? ReadResult::Read : ReadResult::Damaged;
}

bool moveAside(const std::string& folder, std::string& movedTo, std::string& problem)
{
    std::string path = storePath(folder);
    for (int n = 1; n <= 9; ++n) {
        std::string candidate = n == 1 ? path + ".bad" : path + '.' + std::to_string(n) + ".bad";
        if (system::exists(candidate)) {
            continue;
        }
        if (!system::renameFile(path, candidate, problem)) {
            return false;
        }
        movedTo = candidate;
        return true;
    }
    problem = path + ".bad to " + path + ".9.bad are all taken";
    return false;
}

void removeLeftovers(const std::string& folder)
{
    system::removeUnfinishedReplacements(storePath(folder));
}

}  // namespace device::registry
