// The game's own verifier (verify/verify.h) as the contest sees it.
#pragma once

#include <string>

#include "server/verifier.h"

namespace server {

// Plays the replay in this process, on the game's headless device without a
// store: one call at a time in a process (the server's workers each make them).
ReplayFacts verifyHere(const std::string& replay);

}  // namespace server
