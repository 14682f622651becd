#include "server/replay_check.h"

#include <cstdint>

#include "verify/verify.h"

namespace server {

ReplayVerdict verifyHere(const std::string& replay)
{
    const verify::Result result =
        verify::verifyReplay(reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size());
    ReplayVerdict verdict;
    verdict.valid = result.valid;
    verdict.reason = result.reason;
    verdict.facts = {result.level, result.score, result.ended};
    return verdict;
}

}  // namespace server
