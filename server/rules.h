// The contest's rules for one submission: a name, a contest code that
// decodes with a true check byte, and an optional replay that must prove
// the code's level and score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/verifier.h"
#include "store/names.h"

namespace server {

// At most as many characters as the game's name dialog takes.
constexpr std::size_t MaxNameLength = 12;
// A replay longer than this cannot be a game the rules allow.
extern const std::size_t MaxReplayBytes;

struct SubmissionInput {
    std::string name;    // UTF-8
    std::string code;    // twelve hexadecimal digits
    std::string replay;  // the replay file's bytes; empty when none was given
};

// A submission that the rules accept, ready to be stored.
struct Entry {
    std::string name;  // UTF-8, as given
    std::string code;  // upper case, so that one code has one spelling
    std::uint8_t level = 0;
    std::uint32_t score = 0;
    bool verified = false;
    std::string replay;  // kept only when it verified the entry
    std::string address;  // where it came from, for the moderators
};

// A replay's bytes as a short digest (64-bit FNV-1a, hexadecimal): what a
// withdrawn result's replay is banned by.
std::string replayDigest(const std::string& replay);

// What became of a submission: the rules' word on it, then the database's,
// for the form's page and the API alike.
struct Verdict {
    enum class Kind { Accepted, Duplicate, Refused, RateLimited };
    Kind kind = Kind::Refused;
    std::string reason;  // for all but Accepted
    Entry entry;         // the submission as stored, when Accepted
    int rank = 0;        // its place in its level's table, from 1, once stored
};

// Checks the name and the code, then the replay with `verify`: Accepted with
// the entry to store, or Refused.
Verdict judge(const SubmissionInput& input, const ReplayVerifier& verify);

// Whether every character of `name` (UTF-8) is one the game's name dialog
// takes, and there are 1 to MaxNameLength of them.
bool isValidName(const std::string& name, std::string& reason);

// A level given by number (0..2) or by name in any case.
std::optional<int> parseLevel(const std::string& text);

}  // namespace server
