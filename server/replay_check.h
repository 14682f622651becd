// The verifier the server runs: the game's own rules, headless, no store.
#pragma once

#include <string>

#include "server/verifier.h"

namespace server {

ReplayVerdict checkReplay(const std::string& replay);

}  // namespace server
