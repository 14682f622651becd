/*
 * Computes a day's challenges from the day number and the secret alone. challengesOf and
 * challengeOf both go through challengeAt, so a challenge found by its number equals the one
 * listed for its day. Each seed hashes the text dateOf gives, so a change to the calendar
 * arithmetic, the numbering or the hashed string would turn old numbers into other boards. Nothing
 * is remembered between calls; the caller keeps the secret that newSecret makes.
 */
#include "server/daily.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "server/sha256.h"

namespace server {
namespace {

// Days since 1970 of a date of the proleptic Gregorian calendar, and back
// (Howard Hinnant's civil-date algorithms).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned dayOfMonth)
{
    // Years are counted from March, which puts the leap day at the very end of a year, where it
    // shifts no other month.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + dayOfMonth - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, always 146097 days; 719468 days lie between 1 March of year 0 and 1
    // January 1970.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t days)
{
    days += 719468;
    // Division truncates toward zero, so negative days are first moved down to make it round down.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The first four bytes of SHA-256(secret, date, type, level); never 0.
std::uint32_t seedOf(const std::string& secret, std::int64_t day, int gameType, int level)
{
    const Digest digest = sha256(secret + "|" + dateOf(day) + "|" + std::to_string(gameType) + "|" +
                                 std::to_string(level));
    const std::uint32_t seed = std::uint32_t{digest[0]} << 24 | std::uint32_t{digest[1]} << 16 |
                               std::uint32_t{digest[2]} << 8 | std::uint32_t{digest[3]};
    return seed != 0 ? seed : 1;
}

Challenge challengeAt(std::int64_t day, int place, const std::string& secret)
{
    Challenge challenge;
    // Day 20000 and place 5 give number 240006, type 2 and level 2; challengeOf gets them back
    // from 240005 / 12 = 20000, remainder 5.
    challenge.id = static_cast<std::uint32_t>(day * ChallengesADay + place + 1);
    challenge.day = day;
    challenge.gameType = place / 3 + 1;
    challenge.level = place % 3;
    challenge.seed = seedOf(secret, day, challenge.gameType, challenge.level);
    return challenge;
}

}  // namespace

std::int64_t dayOf(std::int64_t secondsSince1970)
{
    // Rounds down before 1970 too: second -1 belongs to day -1, where plain division would give
    // day 0.
    return secondsSince1970 >= 0 ? secondsSince1970 / SecondsADay
                                 : -((-secondsSince1970 + SecondsADay - 1) / SecondsADay);
}

std::string dateOf(std::int64_t day)
{
    const CivilDate date = civilFromDays(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

std::optional<std::int64_t> parseDate(const std::string& text)
{
    unsigned year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    char end = 0;
    // The trailing %c makes sscanf return 4 when anything follows the day, and the character check
    // refuses the signs and spaces that %u would accept.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &dayOfMonth, &end) != 3 ||
        text.find_first_not_of("0123456789-") != std::string::npos) {
        return std::nullopt;
    }
    if (year < 1970 || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) {
        return std::nullopt;
    }
    const std::int64_t day = daysFromCivil(year, month, dayOfMonth);
    // 31 February comes back as another date: it is not one.
    if (dateOf(day) != text) {
        return std::nullopt;
    }
    return day;
}

std::vector<Challenge> challengesOf(std::int64_t day, const std::string& secret)
{
    std::vector<Challenge> challenges;
    challenges.reserve(ChallengesADay);
    for (int place = 0; place < ChallengesADay; ++place) {
        challenges.push_back(challengeAt(day, place, secret));
    }
    return challenges;
}

std::optional<Challenge> challengeOf(std::uint32_t id, const std::string& secret)
{
    // For 0, id - 1 would wrap round to the largest number. Any other number yields a challenge,
    // future days included, so whether it is open is for the caller to check.
    if (id == 0) {
        return std::nullopt;
    }
    return challengeAt((id - 1) / ChallengesADay, static_cast<int>((id - 1) % ChallengesADay),
                       secret);
}

std::string newSecret()
{
    std::string bytes(32, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what it has; any other failure throws instead of returning a short secret.
        const ssize_t read = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            throw std::runtime_error("the system gives no random bytes");
        }
        got += static_cast<std::size_t>(read);
    }
    Digest raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    return hexDigest(raw);
}

std::uint32_t challengeOfReplay(const std::string& replay)
{
    constexpr std::size_t ChallengeAt = 5;  // after "ORBR" and the version
    if (replay.size() < ChallengeAt + 4 || replay.compare(0, 4, "ORBR") != 0 || replay[4] != 2) {
        return 0;
    }
    std::uint32_t challenge = 0;
    // Lowest byte first, so it is read from the last byte back: 86 A9 03 00 (hexadecimal) gives
    // 240006. The unsigned cast keeps bytes over 127 from being sign-extended.
    for (std::size_t i = ChallengeAt + 4; i-- > ChallengeAt;) {
        challenge = challenge << 8 | static_cast<unsigned char>(replay[i]);
    }
    return challenge;
}

}  // namespace server
