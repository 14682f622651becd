// Where the store lives.
#pragma once

#include <string>

namespace device::registry {

// Makes the folder and its missing parents; false (and `problem` set) when
// it cannot be made or is not a folder.
bool makeFolders(const std::string& folder, std::string& problem);

}  // namespace device::registry
