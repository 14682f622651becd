// The files of the store's folder beside the store (platform/api/saved_files.h),
// written with the store's atomic replace.
#include <cstring>
#include <string>

#include "platform/api/saved_files.h"
#include "platform/api/warning.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"

namespace savedfiles {

namespace {

// A name of a file in the folder itself: no path, nothing hidden.
bool plainName(const char* name)
{
    return name != nullptr && *name != '\0' && *name != '.' && std::strchr(name, '/') == nullptr;
}

// The file's path, empty when the run may not use it: a run that keeps the
// store in memory reads the files of its folder, and writes none.
std::string pathOf(const char* name, bool toWrite)
{
    const std::string folder = toWrite ? device::storeFolder(true) : device::folderLookedIn();
    return folder.empty() || !plainName(name) ? std::string() : folder + '/' + name;
}

}  // namespace

bool readFile(const char* name, std::size_t limit, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const std::string path = pathOf(name, false);
    std::string text;
    std::string problem;
    if (path.empty() ||
        device::system::readFile(path, limit, text, problem) != device::system::ReadResult::Read) {
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return bytes.size() <= limit;
}

bool writeFile(const char* name, const std::vector<BYTE>& bytes)
{
    const std::string path = pathOf(name, true);
    if (path.empty()) {
        return false;
    }
    if (device::system::replaceFile(path, std::string(bytes.begin(), bytes.end())) ==
        device::system::WriteResult::Failed) {
        warning::line("cannot write " + path + ": it is not kept");
        return false;
    }
    return true;
}

bool renameFile(const char* from, const char* to)
{
    return device::registry::renameBeside(pathOf(from, true), pathOf(to, true));
}

bool writable() { return !device::storeFolder(true).empty(); }

bool readable() { return !device::storeFolder(false).empty(); }

}  // namespace savedfiles
