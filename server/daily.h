// The daily challenges: every UTC day one challenge per game type and level,
// its seed derived from the server's secret, so that no one can know a day's
// boards before the day begins. A challenge's number tells its day, type and
// level, so nothing of a challenge but its results is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

constexpr int GameTypeCount = 4;
constexpr const char* GameTypeNames[] = {"Unicolor", "Quadcolor", "SmartMix", "Advanced Mix"};
constexpr int ChallengesADay = GameTypeCount * 3;
// A challenge's result is taken this long after the challenge closed: the
// time to send the replay of a game ended just before midnight.
constexpr std::int64_t SubmissionGraceSeconds = 10 * 60;
constexpr std::int64_t SecondsADay = 24 * 60 * 60;

struct Challenge {
    std::uint32_t id = 0;    // from 1: day * ChallengesADay + the type's and level's place, + 1
    std::int64_t day = 0;    // UTC days since 1970
    int gameType = 1;        // 1..4
    int level = 0;           // 0..2
    std::uint32_t seed = 0;  // never 0: the game takes 0 for the tick count
    std::int64_t closesAt() const { return (day + 1) * SecondsADay; }
};

// The UTC day of `secondsSince1970`.
std::int64_t dayOf(std::int64_t secondsSince1970);
// YYYY-MM-DD of a UTC day, and back; nothing for text that is not such a date.
std::string dateOf(std::int64_t day);
std::optional<std::int64_t> parseDate(const std::string& text);

// The day's challenges, Unicolor Novice first; their seeds from `secret`.
std::vector<Challenge> challengesOf(std::int64_t day, const std::string& secret);
// The challenge of a number, or nothing when no day has it.
std::optional<Challenge> challengeOf(std::uint32_t id, const std::string& secret);

// The challenge a replay's head says it played (the bytes of
// store/replay.h's version 2), or 0.
std::uint32_t challengeOfReplay(const std::string& replay);

// A new secret of 32 random bytes from the system, as 64 hexadecimal digits.
std::string newSecret();

}  // namespace server
