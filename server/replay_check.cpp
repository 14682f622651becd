#include "server/replay_check.h"

#include <cstdint>

#include "verify/verify.h"

namespace server {

ReplayFacts verifyHere(const std::string& replay)
{
    const verify::Result result =
        verify::verifyReplay(reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size());
    return {result.valid, result.reason, result.level, result.score, result.ended};
}

}  // namespace server
