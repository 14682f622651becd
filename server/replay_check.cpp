/*
 * Runs the verifier on a replay's bytes and copies its result into ReplayFacts, hashing the game
 * on the way.
 */
#include "server/replay_check.h"

#include <cstdint>

#include "server/sha256.h"
#include "verify/verify.h"

namespace server {

ReplayFacts verifyHere(const std::string& replay)
{
    const verify::Result result =
        verify::verifyReplay(reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size());
    ReplayFacts facts;
    facts.valid = result.valid;
    facts.reason = result.reason;
    facts.gameType = result.gameType;
    facts.level = result.level;
    facts.score = result.score;
    facts.ended = result.ended;
    // For an invalid replay the seed, hash, play time, challenge and entry name keep their
    // defaults.
    if (!result.valid) {
        return facts;
    }
    facts.seed = result.seed;
    facts.gameHash = hexDigest(sha256(result.game));
    // Longer times stop at 4294967295 ms; a bare cast would wrap 2^32 to 0.
    facts.playTimeMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(result.playTimeMs, ~0U));
    facts.challengeId = result.challengeId;
    facts.entryName = result.entryName;
    return facts;
}

}  // namespace server
