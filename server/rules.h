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
    std::string code;    // twelve hexadecimal digits; may be left out with a replay
    std::string replay;  // the replay file's bytes; empty when none was given
    std::string key;     // the player's key, 32 hexadecimal digits; empty when none
    std::string attempt;  // the daily challenge's attempt it played; empty when none
};

// What a result's mark says was checked.
constexpr const char* MarkDaily = "daily game, first try, in time";
constexpr const char* MarkReplayed = "replayed";
constexpr const char* MarkCodeOnly = "code only";

// The daily challenge a replayed result was played for, and where it ranks.
struct DailyEntry {
    std::uint32_t challengeId = 0;
    std::int64_t day = 0;
    bool ranked = false;  // the first try, in time: it goes into the challenge's table
    std::string unranked;  // why it does not rank, when it does not
    int place = 0;         // in the challenge's table, once stored
    int streak = 0;        // the player's daily streak, once stored
};

// A submission that the rules accept, ready to be stored.
struct Entry {
    std::string name;  // UTF-8, as given
    std::string code;  // upper case, so that one code has one spelling
    std::uint8_t level = 0;
    std::uint32_t score = 0;
    bool verified = false;
    std::string replay;  // kept only when it verified the entry
    std::string player;  // SHA-256 of the player's key, hexadecimal; empty when none
    std::string gameHash;  // the replay's ReplayFacts::gameHash; empty for a code only
    std::uint32_t playTimeMs = 0;
    std::uint32_t replayChallenge = 0;  // the challenge the replay says it played
    std::uint32_t seed = 0;             // the replay's first game's
    std::uint8_t gameType = 0;          // the replay's
    bool daily = false;                 // played for a challenge: `challenge` says which
    DailyEntry challenge;
    std::string address;  // where it came from, for the moderators
};

// The mark of a stored entry.
const char* markOf(const Entry& entry);

// A replay's bytes as a short digest (64-bit FNV-1a, hexadecimal): what a
// withdrawn result's replay is banned by.
std::string replayDigest(const std::string& replay);

// What became of a submission: the rules' word on it, then the database's,
// for the form's page and the API alike.
struct Verdict {
    enum class Kind { Accepted, Duplicate, Refused, RateLimited, Unavailable };
    Kind kind = Kind::Refused;
    std::string reason;  // for all but Accepted
    Entry entry;         // the submission as stored, when Accepted
    int rank = 0;        // its place in its level's table, from 1, once stored
};

// Checks the name, the key and the code, then the replay with `verify`:
// Accepted with the entry to store, Refused, or Unavailable when the replay
// could not be verified. A replay without a code gets the code of its result.
Verdict judge(const SubmissionInput& input, const ReplayVerifier& verify);

// SHA-256 of a player's key, or nothing when the key is not 32 hexadecimal digits.
std::optional<std::string> playerOfKey(const std::string& key);

// Whether every character of `name` (UTF-8) is one the game's name dialog
// takes, and there are 1 to MaxNameLength of them.
bool isValidName(const std::string& name, std::string& reason);

// A level given by number (0..2) or by name in any case.
std::optional<int> parseLevel(const std::string& text);

}  // namespace server
