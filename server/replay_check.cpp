#include "server/replay_check.h"

#include <cstdint>

#include "server/sha256.h"
#include "server/text.h"
#include "verify/verify.h"

namespace server {
namespace {

// The entry's stored name, a byte a character, as UTF-8.
std::string utf8Name(const std::string& stored)
{
    std::u32string name;
    for (const char c : stored) {
        name += static_cast<char32_t>(static_cast<unsigned char>(c));
    }
    return encodeUtf8(name);
}

}  // namespace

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
    if (!result.valid) {
        return facts;
    }
    facts.seed = result.seed;
    facts.gameHash = hexDigest(sha256(result.game));
    facts.playTimeMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(result.playTimeMs, ~0U));
    facts.challengeId = result.challengeId;
    facts.entryName = utf8Name(result.entryName);
    return facts;
}

}  // namespace server
