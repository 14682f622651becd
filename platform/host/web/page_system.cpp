// The device's system services on a page: the store's files are the page
// store's items (replacing one is atomic), the store's lock is the page's,
// and there are no other processes: a second page on a store finds no owner
// to ask and runs without saving.
#include <string>

#include "platform/device/system/system.h"
#include "platform/host/web/page_store.h"

namespace device::system {

void reset() {}

std::string environment(const char* /*name*/) { return {}; }
std::string userHome() { return {}; }

bool makeFolders(const std::string& /*folder*/, std::string& /*problem*/) { return true; }

ReadResult readFile(const std::string& path, std::size_t limit, std::string& text,
                    std::string& problem)
{
    const int size = storeItemSize(path);
    if (size == -1) {
        return ReadResult::Missing;
    }
    if (size < 0) {
        problem = "local storage cannot be read";
        return ReadResult::Unreadable;
    }
    text.assign(static_cast<std::size_t>(size), '\0');
    storeItemBytes(path, text.data());
    // As a file read stops past the limit, so that the caller sees it too long.
    if (text.size() > limit + 1) {
        text.resize(limit + 1);
    }
    return ReadResult::Read;
}

WriteResult replaceFile(const std::string& path, const std::string& text)
{
    return setStoreItem(path, text) ? WriteResult::Written : WriteResult::Failed;
}

// Items are set one at a time, each whole: the step's order is kept.
WriteResult replaceFiles(const std::vector<Replacement>& files)
{
    for (const Replacement& file : files) {
        if (!setStoreItem(file.path, file.text)) {
            return WriteResult::Failed;
        }
    }
    return WriteResult::Written;
}

void removeUnfinishedReplacementsIn(const std::string& /*folder*/) {}

// Local storage has no links.
std::string resolveLinks(const std::string& path) { return path; }

bool exists(const std::string& path) { return storeItemSize(path) != -1; }

bool renameFile(const std::string& from, const std::string& to, std::string& problem)
{
    std::string text;
    if (readFile(from, ~std::size_t{0} - 1, text, problem) != ReadResult::Read) {
        problem = from + " cannot be read";
        return false;
    }
    if (replaceFile(to, text) != WriteResult::Written) {
        problem = "local storage refused " + to;
        return false;
    }
    removeStoreItem(from);
    return true;
}

bool removeFile(const std::string& path)
{
    removeStoreItem(path);
    return true;
}

LockState claimStoreLock(const std::string& folder, std::string& /*problem*/)
{
    return ownsPageStore(folder) ? LockState::Owner : LockState::Taken;
}

// The page cannot sleep: another page's lock is only looked at again.
LockState waitForStoreLock(const std::string& folder, int /*timeoutMs*/, std::string& problem)
{
    return claimStoreLock(folder, problem);
}

void releaseStoreLock() {}

// Other pages learn of the owner through the page's lock, not through a channel.
bool openChannel(const std::string& /*folder*/, std::function<void()> /*wake*/,
                 std::string& /*problem*/)
{
    return true;
}
void closeChannel() {}
bool receive(Message& /*message*/) { return false; }
void answer(std::uint64_t /*sender*/, const std::vector<std::uint8_t>& /*bytes*/) {}
bool send(const std::string& /*folder*/, const std::vector<std::uint8_t>& /*bytes*/,
          std::vector<std::uint8_t>* /*reply*/, int /*timeoutMs*/,
          const std::function<bool()>& /*ownerGone*/)
{
    return false;
}

}  // namespace device::system
