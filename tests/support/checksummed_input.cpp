/*
 * Runs the check on a copy of the input, so the caller's bytes stay unchanged when the checksum is
 * written.
 */
#include "tests/support/checksummed_input.h"

#include "store/bytes.h"
#include "store/replay.h"

namespace fuzzing {

void checkAsGivenAndChecksummed(const std::uint8_t* data, std::size_t size, Check check)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    check(bytes);
    if (size >= 4) {
        putU32(bytes.data() + size - 4, replay_format::checksum(bytes.data(), size - 4));
        check(bytes);
    }
}

}  // namespace fuzzing
