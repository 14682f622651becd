// The files beside the store: its replays, in its folder's "replays"
// folder, and the other files of its folder; written with the store's
// atomic replace.
#include <string>

#include "platform/api/replay_folder.h"
#include "platform/api/saved_files.h"
#include "platform/api/warning.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/system/system.h"

namespace {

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

// The file's path in the store folder's `subfolder` ("" for the folder
// itself, else "NAME/"); empty when the run may not use it.
std::string pathOf(const char* subfolder, const char* name, bool toWrite)
{
    const std::string folder = device::storeFolder(toWrite);
    if (folder.empty() || !validName(name)) {
        return {};
    }
    return folder + "/" + subfolder + name;
}

bool readFolderFile(const char* subfolder, const char* name, std::size_t limit,
                    std::vector<BYTE>& bytes)
{
    bytes.clear();
    const std::string path = pathOf(subfolder, name, false);
    std::string text;
    std::string problem;
    if (path.empty() ||
        device::system::readFile(path, limit, text, problem) != device::system::ReadResult::Read) {
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return bytes.size() <= limit;
}

// `what` names the file for the player when it cannot be written.
bool writeFolderFile(const char* subfolder, const char* name, const std::vector<BYTE>& bytes,
                     const char* what)
{
    const std::string path = pathOf(subfolder, name, true);
    if (path.empty()) {
        return false;
    }
    std::string problem;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!device::system::makeFolders(folder, problem)) {
        warning::line("cannot make the folder " + problem);
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (device::system::replaceFile(path, text) == device::system::WriteResult::Failed) {
        warning::line("cannot write " + path + ": " + what + " is not kept");
        return false;
    }
    return true;
}

bool renameFolderFile(const char* subfolder, const char* from, const char* to)
{
    const std::string source = pathOf(subfolder, from, true);
    const std::string target = pathOf(subfolder, to, true);
    std::string problem;
    return !source.empty() && !target.empty() && device::system::exists(source) &&
           device::system::renameFile(source, target, problem);
}

constexpr const char* ReplaysFolder = "replays/";
constexpr const char* TopFolder = "";

}  // namespace

namespace replay_folder {

bool readFile(const char* name, std::vector<BYTE>& bytes)
{
    return readFolderFile(ReplaysFolder, name, MaxFileSize, bytes);
}

bool writeFile(const char* name, const std::vector<BYTE>& bytes)
{
    return writeFolderFile(ReplaysFolder, name, bytes, "the replay");
}

bool renameFile(const char* from, const char* to)
{
    return renameFolderFile(ReplaysFolder, from, to);
}

void removeFile(const char* name)
{
    const std::string path = pathOf(ReplaysFolder, name, true);
    if (!path.empty()) {
        device::system::removeFile(path);
    }
}

}  // namespace replay_folder

namespace savedfiles {

bool readFile(const char* name, std::size_t limit, std::vector<BYTE>& bytes)
{
    return readFolderFile(TopFolder, name, limit, bytes);
}

bool writeFile(const char* name, const std::vector<BYTE>& bytes)
{
    // Only the owner writes these: what a killed write of an earlier run
    // left goes before the next write.
    const std::string path = pathOf(TopFolder, name, true);
    if (!path.empty()) {
        device::system::removeUnfinishedReplacements(path);
    }
    return writeFolderFile(TopFolder, name, bytes, name);
}

bool renameFile(const char* from, const char* to) { return renameFolderFile(TopFolder, from, to); }

bool writable() { return !device::storeFolder(true).empty(); }

}  // namespace savedfiles
