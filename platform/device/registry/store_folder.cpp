#include "platform/device/registry/store_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/services.h"

namespace device {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string userHome()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid())) {
            home = user->pw_dir != nullptr ? user->pw_dir : "";
        }
    }
    return home;
}

}  // namespace

bool registry::makeFolders(const std::string& folder, std::string& problem)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string prefix = folder.substr(0, end);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = prefix + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        problem = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        problem = folder + ": not a folder";
        return false;
    }
    return true;
}

std::string defaultStoreFolder(const std::string& homeOption)
{
    std::string folder = homeOption;
    if (folder.empty()) {
        folder = environment("ORBSHIFT_HOME");
    }
    std::string dataHome = environment("XDG_DATA_HOME");
    if (folder.empty() && !dataHome.empty() && dataHome[0] == '/') {
        folder = dataHome + "/orbshift";
    }
    if (folder.empty() && !userHome().empty()) {
        folder = userHome() + "/.local/share/orbshift";
    }
    std::string ignored;
    if (!folder.empty()) {
        registry::makeFolders(folder, ignored);
    }
    return folder;
}

}  // namespace device
