// The replays beside the store: files of its folder's "replays" folder,
// written with the store's atomic replace.
#include <string>

#include "platform/api/replay_folder.h"
#include "platform/api/warning.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/system/system.h"

namespace replay_folder {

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

// The file's path, empty when the run may not use it.
std::string pathOf(const char* name, bool toWrite)
{
    const std::string folder = device::storeFolder(toWrite);
    if (folder.empty() || !validName(name)) {
        return {};
    }
    return folder + "/replays/" + name;
}

}  // namespace

bool readFile(const char* name, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const std::string path = pathOf(name, false);
    std::string text;
    std::string problem;
    if (path.empty() || device::system::readFile(path, MaxFileSize, text, problem) !=
                            device::system::ReadResult::Read) {
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return bytes.size() <= MaxFileSize;
}

bool writeFile(const char* name, const std::vector<BYTE>& bytes)
{
    const std::string path = pathOf(name, true);
    if (path.empty()) {
        return false;
    }
    std::string problem;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!device::system::makeFolders(folder, problem)) {
        warning::line("cannot make the replays folder " + problem);
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (device::system::replaceFile(path, text) == device::system::WriteResult::Failed) {
        warning::line("cannot write " + path + ": the replay is not kept");
        return false;
    }
    return true;
}

bool renameFile(const char* from, const char* to)
{
    const std::string source = pathOf(from, true);
    const std::string target = pathOf(to, true);
    std::string problem;
    return !source.empty() && !target.empty() && device::system::exists(source) &&
           device::system::renameFile(source, target, problem);
}

void removeFile(const char* name)
{
    const std::string path = pathOf(name, true);
    if (!path.empty()) {
        device::system::removeFile(path);
    }
}

}  // namespace replay_folder
