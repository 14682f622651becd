// libFuzzer entry for the progress file's reader (and the statistics file's
// inside it): any bytes are read without harm, as they are and with their
// checksum made right, so that the fields behind it are reached; a
// statistics file read whole writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/stats.h"
#include "store/transfer.h"
#include "tests/support/checksummed_input.h"

namespace {

void check(const std::vector<std::uint8_t>& bytes)
{
    std::string problem;
    if (!transfer::checkProgressFile(bytes, problem) && problem.empty()) {
        std::abort();  // a refusal always says why
    }
    stats::Stats counted;
    if (stats::decode(bytes.data(), bytes.size(), counted, problem) &&
        stats::encode(counted) != bytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::checkAsGivenAndChecksummed(data, size, check);
    return 0;
}
