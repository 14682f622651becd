// A fuzz target's input for a reader of the store's files, which end in a
// checksum (replay_format::checksum): checked as it is, and, when it is long
// enough to end in one, again with its last four bytes made the checksum of
// the bytes before them, so that the fields behind the checksum are reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

using Check = void (*)(const std::vector<std::uint8_t>& bytes);

void checkAsGivenAndChecksummed(const std::uint8_t* data, std::size_t size, Check check);

}  // namespace fuzzing
