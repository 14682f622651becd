// Where the store lives.

#include "platform/device/registry/store_access.h"
#include "platform/device/system/system.h"

namespace device {

std::string defaultStoreFolder(const std::string& homeOption)
{
    std::string folder = homeOption;
    if (folder.empty()) {
        folder = system::environment("ORBSHIFT_HOME");
    }
    std::string dataHome = system::environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask, and the user's home is tried
    // next.
    if (folder.empty() && !dataHome.empty() && dataHome[0] == '/') {
        folder = dataHome + "/orbshift";
    }
    std::string home = system::userHome();
    if (folder.empty() && !home.empty()) {
        folder = home + "/.local/share/orbshift";
    }
    std::string ignored;
    if (!folder.empty()) {
        // A failure here is not reported: the path is returned all the same, and is empty only
        // when no source gave one.
        system::makeFolders(folder, ignored);
    }
    return folder;
}

}  // namespace device
