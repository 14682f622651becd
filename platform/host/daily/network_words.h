// Why a request to the contest server got no answer, in the player's words,
// for the game's daily client and the contest's client alike.
#pragma once

#include <httplib.h>

#include <string>

namespace daily {

// With the address: refused, timed out, cut, or no such host.
std::string networkProblem(const std::string& server, httplib::Error error);

}  // namespace daily
