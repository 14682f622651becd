// What the contest needs of a replay: the game it proves, as the game's own
// rules play it, or why it proves nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace server {

struct ReplayFacts {
    bool valid = false;       // the replay can be played whole
    bool unfinished = false;  // the server could not finish its verification
    std::string reason;       // why not, when it cannot
    std::uint8_t gameType = 1;  // 1..4
    std::uint8_t level = 0;     // 0..2
    std::uint32_t score = 0;    // the score the moves reach
    bool ended = false;         // whether the moves end the game
    std::uint32_t seed = 0;     // the first game's
    // The game's own time for its moves (its animations), in milliseconds.
    std::uint32_t playTimeMs = 0;
    std::uint32_t challengeId = 0;  // the daily challenge it says it played; 0 for none
    std::string entryName;          // of the top-ten entry it was kept for (UTF-8), or empty
    std::string gameHash;           // SHA-256 of its seeds and moves, hexadecimal
};

// Plays the replay's bytes headlessly, without a store; may be called from
// several threads at once.
using ReplayVerifier = std::function<ReplayFacts(const std::string& replay)>;

}  // namespace server
