// Opening the store: its file read, or mended from its last good copy, a
// damaged one set aside, a later program's left as it is; the folder's
// leftovers removed, and what the player must be told of it.
#include <utility>

#include "platform/api/warning.h"
#include "platform/device/registry/open_store.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/registry/store_format.h"
#include "platform/device/registry/store_notices.h"
#include "platform/device/system/system.h"

namespace device {

namespace {

using registry::opened;

const std::string InMemory = "settings are kept in memory for this run and will not be saved";

// The last good copy of the file in its place in memory; an empty store
// when the copy is not whole either.
bool takeLastGood(const std::string& file)
{
    std::string ignored;
    registry::Store kept;
    bool whole = registry::readStoreFile(registry::lastGoodPath(file), kept, ignored) ==
                 registry::ReadResult::Read;
    opened.store = whole ? std::move(kept) : registry::emptyStore();
    return whole;
}

// The run keeps its settings in memory: one line on standard error, and the
// player told in the window, with the folder that takes nothing.
void keepInMemory(const std::string& line, const std::string& folder)
{
    warning::line(line + "; " + InMemory);
    if (!opened.playerNotice.empty()) {
        opened.playerNotice += L' ';
    }
    opened.playerNotice += notices::keptInMemory(folder);
}

// The owner's answer to a damaged store file: a copy of it set aside, so
// that the file the start then writes in its place (the last good copy, or
// an empty store) loses nothing; false when it cannot be set aside and the
// run must keep its settings in memory.
bool setDamagedAside(const std::string& file, const std::string& problem, bool recovered)
{
    std::string setTo;
    std::string setProblem;
    if (!registry::setAside(file, setTo, setProblem)) {
        warning::line(file + " is damaged (" + problem + ") and cannot be copied aside (" +
                      setProblem + "); " + InMemory);
        opened.playerNotice = notices::damaged(recovered, false, setTo);
        return false;
    }
    warning::line(file + " is damaged (" + problem + "); copied it to " + setTo +
                  (recovered ? " and used its last good copy " + registry::lastGoodPath(file)
                             : " and started with empty settings"));
    opened.playerNotice = notices::damaged(recovered, true, setTo);
    return true;
}

// A later program's store is left as it is: this run plays in memory, from
// the last good copy when that is one of this program's.
void leaveLaterStore(const std::string& file, const std::string& version)
{
    warning::line(file + " was written by a later version of the program (format version " +
                  version + "); it is left as it is and " + InMemory);
    opened.playerNotice = notices::laterStore(version);
}

// The file's last good copy when it is not whole: a damaged copy is set
// aside before the start replaces it, a later program's is left as it is
// and the run plays in memory.
bool answerCopy(const std::string& copy, bool fileDamaged, const std::string& file,
                const std::string& fileProblem)
{
    registry::Store ignored;
    std::string problem;
    switch (registry::readStoreFile(copy, ignored, problem)) {
    case registry::ReadResult::Later: leaveLaterStore(copy, problem); return false;
    case registry::ReadResult::Damaged:
        if (!fileDamaged) {
            return setDamagedAside(copy, problem, false);
        }
        break;
    default: break;
    }
    return !fileDamaged || setDamagedAside(file, fileProblem, false);
}

// Reads the store file into the store, or its last good copy when the file
// is not whole; false when the run must keep its settings in memory.
bool loadFile(const std::string& folder, const std::string& file, bool owner)
{
    std::string problem;
    registry::ReadResult read = registry::readStoreFile(file, opened.store, problem);
    if (read == registry::ReadResult::Unreadable) {
        keepInMemory("cannot read " + file + " (" + problem + ")", folder);
        return false;
    }
    bool recovered = read != registry::ReadResult::Read && takeLastGood(file);
    if (!owner) {
        return true;  // the owner of the folder deals with the file
    }
    switch (read) {
    case registry::ReadResult::Later: leaveLaterStore(file, problem); return false;
    case registry::ReadResult::Damaged:
        return recovered ? setDamagedAside(file, problem, true)
                         : answerCopy(registry::lastGoodPath(file), true, file, problem);
    case registry::ReadResult::Missing:
        if (recovered) {
            warning::line(file + " is missing; used its last good copy " +
                          registry::lastGoodPath(file));
            return true;
        }
        return answerCopy(registry::lastGoodPath(file), false, file, problem);
    default: return true;
    }
}

// What the last good copy holds against the store as loaded.
registry::Copy copyState(const std::string& file)
{
    std::string text;
    std::string problem;
    const std::string copy = registry::lastGoodPath(file);
    if (system::readFile(copy, registry::MaxFileSize, text, problem) == system::ReadResult::Read) {
        if (text == registry::formatStore(opened.store)) {
            return registry::Copy::Held;
        }
        if (registry::laterVersion(text) != 0) {
            return registry::Copy::Refused;  // a later program's: never overwritten
        }
    }
    return registry::Copy::Pending;
}

// A link to a folder that does not exist cannot be followed by a write.
bool reachable(const std::string& folder, const std::string& file)
{
    std::string link = registry::storePath(folder);
    std::string target = file.substr(0, file.rfind('/'));
    if (file == link || target.empty() || system::exists(target)) {
        return true;
    }
    keepInMemory(link + " is a link to " + file + ", in a folder that does not exist", folder);
    return false;
}

}  // namespace

void openStore(const std::string& folder)
{
    closeStore();
    std::string problem;
    if (folder.empty()) {
        keepInMemory("no folder for the settings (set ORBSHIFT_HOME or HOME, or use --home)",
                     folder);
        return;
    }
    opened.lookedIn = folder;
    if (!system::makeFolders(folder, problem)) {
        keepInMemory("cannot make the settings folder " + problem, folder);
        return;
    }
    std::string file = system::resolveLinks(registry::storePath(folder));
    system::LockState lock = system::claimStoreLock(folder, problem);
    if (lock == system::LockState::Unavailable) {
        keepInMemory("cannot use the settings folder " + folder + " (" + problem + ")", folder);
        // What can be read, quietly.
        if (registry::readStoreFile(file, opened.store, problem) != registry::ReadResult::Read) {
            takeLastGood(file);
        }
        return;
    }
    bool owner = lock == system::LockState::Owner;
    if (!reachable(folder, file) || !loadFile(folder, file, owner)) {
        return;
    }
    opened.file = file;
    opened.folder = folder;
    opened.backing = owner ? registry::Backing::File : registry::Backing::ReadOnly;
    if (!owner) {
        return;
    }
    registry::removeLeftovers(folder, file);
    // The store, with its last good copy when that does not hold it, from
    // the first start on; a folder that takes no write is found before the
    // first game.
    opened.copy = copyState(file);
    if (registry::writeOpenedStore(opened.store) == registry::WriteResult::Failed) {
        keepInMemory("cannot write " + file, folder);
        opened.file.clear();
        opened.backing = registry::Backing::Memory;
    }
}

void closeStore() { opened = registry::OpenStore{}; }

std::string storeFolder(bool toWrite)
{
    const bool usable = opened.backing == registry::Backing::File ||
                        (opened.backing == registry::Backing::ReadOnly && !toWrite);
    return usable ? opened.folder : std::string();
}

std::string folderLookedIn() { return opened.lookedIn; }

std::wstring takeStoreNotice() { return std::exchange(opened.playerNotice, std::wstring()); }

bool storeNoticeWaits() { return !opened.playerNotice.empty(); }

}  // namespace device
