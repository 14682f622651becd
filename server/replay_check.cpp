#include "server/replay_check.h"

namespace server {

ReplayVerdict checkReplay(const std::string& /*replay*/)
{
    ReplayVerdict verdict;
    verdict.reason = "this server cannot play replays";
    return verdict;
}

}  // namespace server
