// SHA-256 (FIPS 180-4): the digest the contest derives its daily seeds with
// and knows a replay's game and a player's key by.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace server {

using Digest = std::array<std::uint8_t, 32>;

Digest sha256(const std::string& bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string hexDigest(const Digest& digest);

}  // namespace server
