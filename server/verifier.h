// What the contest needs of a replay: the game it proves, as the game's own
// rules play it, or why it proves nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace server {

struct ReplayFacts {
    bool valid = false;       // the replay can be played whole
    std::string reason;       // why not, when it cannot
    std::uint8_t level = 0;   // 0..2
    std::uint32_t score = 0;  // the score the moves reach
    bool ended = false;       // whether the moves end the game
    bool answered = true;     // false: no worker played it (one failed or ran out of time)
};

// Plays the replay's bytes headlessly, without a store; may be called from
// several threads at once.
using ReplayVerifier = std::function<ReplayFacts(const std::string& replay)>;

}  // namespace server
