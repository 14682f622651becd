// The replays beside the store: files of its folder's "replays" folder,
// written with the store's atomic replace, or in one step with the store's
// next write.
#include <string>

#include "platform/api/replay_folder.h"
#include "platform/api/warning.h"
#include "platform/device/registry/open_store.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"

namespace replay_folder {

namespace {

// The name is joined to a folder's path, so a slash is not among the allowed characters, and
// refusing a leading dot rules out "." and ".." along with hidden names. "run-1.rep" passes;
// "a/b", "a_b" and "my run" do not.
bool validName(const char* name)
{
    if (name == nullptr || *name == '\0' || *name == '.') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        const bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                             (*c >= '0' && *c <= '9') || *c == '-' || *c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The file's path, empty when the run may not use it.
std::string pathOf(const char* name, bool toWrite)
{
    // For writing, the folder is empty when the store is kept in memory or another process owns
    // it, so such a run gets no path and the callers stop before they touch the disk.
    const std::string folder = device::storeFolder(toWrite);
    if (folder.empty() || !validName(name)) {
        return {};
    }
    return device::registry::replaysFolder(folder) + '/' + name;
}

// Where a file written with the store waits beside it for the store's
// write to be done.
std::string pendingPathOf(const char* name)
{
    // Nothing is checked here: the callers first ask pathOf for the final path, which proves that
    // the name is valid and that there is a folder to write to.
    return device::storeFolder(true) + '/' + name + ".pending";
}

// The replays folder, made once a run; false when it cannot be made.
bool makeReplaysFolder()
{
    // The flag belongs to the shared state of the open store and is set only after success, so
    // after a failure the next write tries again.
    bool& made = device::registry::opened.replaysFolderMade;
    std::string problem;
    if (!made && !device::system::makeFolders(
                     device::registry::replaysFolder(device::storeFolder(true)), problem)) {
        warning::line("cannot make the replays folder " + problem);
        device::registry::tellFailure(device::registry::Failure::Replays);
        return false;
    }
    made = true;
    return true;
}

bool readBytes(const std::string& path, std::vector<BYTE>& bytes)
{
    std::string text;
    std::string problem;
    if (device::system::readFile(path, MaxFileSize, text, problem) !=
        device::system::ReadResult::Read) {
        return false;
    }
    // The bytes are filled before their size is tested, so a caller must not use them when the
    // result is false.
    bytes.assign(text.begin(), text.end());
    return bytes.size() <= MaxFileSize;
}

}  // namespace

bool readFile(const char* name, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const std::string path = pathOf(name, false);
    return !path.empty() && readBytes(path, bytes);
}

bool writeFile(const char* name, const std::vector<BYTE>& bytes)
{
    const std::string path = pathOf(name, true);
    if (path.empty() || !makeReplaysFolder()) {
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (device::system::replaceFile(path, text) == device::system::WriteResult::Failed) {
        warning::line("cannot write " + path + ": the replay is not kept");
        device::registry::tellFailure(device::registry::Failure::Replays);
        return false;
    }
    return true;
}

bool writeWithStore(const char* name, const std::vector<BYTE>& bytes)
{
    const std::string path = pathOf(name, true);
    if (path.empty() || !makeReplaysFolder()) {
        return false;
    }
    // Nothing is on the disk yet: the entry carries the waiting path, the final path and a copy of
    // the bytes, and true means staged, not saved.
    device::registry::opened.staged.push_back(
        {pendingPathOf(name), path, std::string(bytes.begin(), bytes.end())});
    return true;
}

bool readPending(const char* name, std::vector<BYTE>& bytes)
{
    bytes.clear();
    // The final path serves only as the test of the name and of the right to write; the bytes come
    // from the pending file.
    const std::string path = pathOf(name, true);
    return !path.empty() && readBytes(pendingPathOf(name), bytes);
}

void settlePending(const char* name, bool keep)
{
    const std::string path = pathOf(name, true);
    if (path.empty()) {
        return;
    }
    std::string problem;
    // The order matters, as the folder must be there before the rename into it. When the replay is
    // not wanted, or either step fails, the pending file is dropped rather than left waiting.
    if (!keep || !makeReplaysFolder() ||
        !device::system::renameFile(pendingPathOf(name), path, problem)) {
        device::system::removeFile(pendingPathOf(name));
    }
}

bool renameFile(const char* from, const char* to)
{
    // A bad name or a run that may not write gives an empty path, which renameBeside refuses.
    return device::registry::renameBeside(pathOf(from, true), pathOf(to, true));
}

void removeFile(const char* name)
{
    const std::string path = pathOf(name, true);
    if (!path.empty()) {
        device::system::removeFile(path);
    }
}

}  // namespace replay_folder
