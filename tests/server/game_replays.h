// Real replays for the contest's tests and benchmark: games the rules play
// to their end, found by the game's own verifier.
#pragma once

#include <cstdint>
#include <string>

#include "store/replay.h"

namespace contest_test {

struct PlayedGame {
    Replay replay;
    std::string bytes;  // the replay file
    std::uint8_t level = 0;
    std::uint32_t score = 0;
    std::string code;  // what the Top 10 dialog shows for the score
    std::uint64_t playTimeMs = 0;  // the game's own time for its moves
};

// A game from `seed` at `level` of `gameType`, each move the first launcher
// that can shoot counting `stride` on from the last one (from
// `firstLauncher` on), until the game ends; its replay records `challenge`.
// A stride that shares no factor with 44 tries every launcher.
PlayedGame playToTheEnd(DWORD seed, BYTE level, BYTE gameType = 1, ReplayChallenge challenge = {},
                        BYTE firstLauncher = 0, BYTE stride = 1);

// The replay file of `replay`, its checksum made for it.
std::string fileOf(const Replay& replay);

// The contest code of `score` at `level`, as the Top 10 dialog shows it.
std::string code(std::uint8_t level, std::uint32_t score);

}  // namespace contest_test
