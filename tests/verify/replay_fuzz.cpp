// libFuzzer entry for the replay reader: any bytes go through the verifier
// without harm, as they are and with their checksum made right (so that
// the fields behind it are reached), and whatever the reader takes whole it
// writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/replay.h"
#include "tests/support/checksummed_input.h"
#include "verify/verify.h"

namespace {

void check(const std::vector<std::uint8_t>& bytes)
{
    const verify::Result result = verify::verifyReplay(bytes.data(), bytes.size());
    if (result.valid == !result.reason.empty()) {
        std::abort();  // a verdict is either a result or a reason
    }
    Replay replay;
    replay_format::Kept kept;
    std::string problem;
    if (replay_format::decode(bytes.data(), bytes.size(), replay, kept, problem) &&
        replay_format::encode(replay, kept) != bytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::checkAsGivenAndChecksummed(data, size, check);
    return 0;
}
