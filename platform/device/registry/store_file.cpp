/*
 * Loads and saves the registry file and manages the numbered copies beside it. Loading takes the
 * text from system::readFile, hands it to parseStore and sorts the outcome into a ReadResult,
 * while saving hands formatStore's text to system::replaceFile. Setting a file aside and keeping a
 * store aside both get their target from freeName, which may first rename older copies to make
 * room.
 */
#include "platform/device/registry/store_file.h"

#include "platform/device/registry/store_format.h"
#include "platform/device/system/system.h"

namespace device::registry {

namespace {

constexpr char FileName[] = "registry";
constexpr int KeptCount = 5;  // of damaged files, and of stores set aside
constexpr char KeptSuffix[] = ".kept";
constexpr char BadSuffix[] = ".bad";

// The first copy carries no number: registry.bad, then registry.2.bad and so on.
std::string numbered(const std::string& file, int n, const char* suffix)
{
    return n == 1 ? file + suffix : file + '.' + std::to_string(n) + suffix;
}

// The name after the newest of <file><suffix>, <file>.2<suffix> ...
// <file>.5<suffix>; when the last is taken, the oldest is dropped and the
// others move down one to free it.
bool freeName(const std::string& file, const char* suffix, std::string& name, std::string& problem)
{
    // The search starts at the top, so a gap is not filled: with only registry.bad and
    // registry.3.bad there, the next name is registry.4.bad. This keeps the numbers in order of
    // age.
    int newest = KeptCount;
    while (newest > 0 && !system::exists(numbered(file, newest, suffix))) {
        --newest;
    }
    if (newest < KeptCount) {
        name = numbered(file, newest + 1, suffix);
        return true;
    }
    // Going upward frees each place before it is needed: 2 replaces the oldest, 3 takes the place
    // of 2, and so on until 5 is free. Going downward, 5 would replace 4 before 4 had moved.
    for (int n = 2; n <= KeptCount; ++n) {
        std::string older = numbered(file, n, suffix);
        if (system::exists(older) &&
            !system::renameFile(older, numbered(file, n - 1, suffix), problem)) {
            return false;
        }
    }
    name = numbered(file, KeptCount, suffix);
    return true;
}

}  // namespace

std::string storePath(const std::string& folder) { return folder + '/' + FileName; }

std::string lastGoodPath(const std::string& file) { return file + ".last"; }

std::string replaysFolder(const std::string& folder) { return folder + "/replays"; }

bool renameBeside(const std::string& from, const std::string& to)
{
    std::string problem;
    return !from.empty() && !to.empty() && system::exists(from) &&
           system::renameFile(from, to, problem);
}

WriteResult writeStoreFile(const std::string& file, const Store& store)
{
    return system::replaceFile(file, formatStore(store));
}

ReadResult readStoreFile(const std::string& file, Store& store, std::string& problem)
{
    std::string text;
    switch (system::readFile(file, MaxFileSize, text, problem)) {
    case system::ReadResult::Missing: return ReadResult::Missing;
    case system::ReadResult::Unreadable: return ReadResult::Unreadable;
    case system::ReadResult::Read: break;
    }
    if (text.size() > MaxFileSize) {
        problem = "larger than " + std::to_string(MaxFileSize >> 20) + " MiB";
        return ReadResult::Damaged;
    }
    if (parseStore(text, store, problem)) {
        return ReadResult::Read;
    }
    // The version is looked at only after parsing has failed, so that a newer program's file is
    // told apart from a damaged one.
    if (std::uint64_t version = laterVersion(text)) {
        problem = std::to_string(version);
        return ReadResult::Later;
    }
    return ReadResult::Damaged;
}

bool setAside(const std::string& file, std::string& setTo, std::string& problem)
{
    std::string text;
    if (!freeName(file, BadSuffix, setTo, problem) ||
        system::readFile(file, MaxFileSize, text, problem) != system::ReadResult::Read) {
        return false;
    }
    // The text may be cut short at this size, so it is not written out as a copy; the file itself
    // is moved.
    if (text.size() > MaxFileSize) {
        return system::renameFile(file, setTo, problem);
    }
    if (system::replaceFile(setTo, text) == WriteResult::Failed) {
        problem = "cannot write " + setTo;
        return false;
    }
    return true;
}

bool keepAside(const std::string& file, const Store& store, std::string& keptIn)
{
    std::string problem;
    // freeName must run first, as it fills in the name that the store is then written to.
    return freeName(file, KeptSuffix, keptIn, problem) &&
           writeStoreFile(keptIn, store) != WriteResult::Failed;
}

void removeLeftovers(const std::string& folder, const std::string& file)
{
    system::removeUnfinishedReplacementsIn(folder);
    const std::string fileFolder = file.substr(0, file.rfind('/'));
    if (fileFolder != folder) {
        system::removeUnfinishedReplacementsIn(fileFolder);  // a link's target
    }
    system::removeUnfinishedReplacementsIn(replaysFolder(folder));
}

}  // namespace device::registry
