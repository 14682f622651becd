// The contest server's parts alone: the codings it reads and writes, the
// rules with a verifier's facts given, the rate limit's clock, the
// database's connection pool and the SQLite schema's migration (base64 and
// UTF-8: tests/codings).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "server/connection_pool.h"
#include "server/daily.h"
#include "server/database.h"
#include "server/json.h"
#include "server/pages.h"
#include "server/rate_limit.h"
#include "server/rules.h"
#include "server/schema.h"
#include "server/sha256.h"
#include "server/text.h"
#include "server/throttled_log.h"
#include "tests/server/game_replays.h"

namespace {

using contest_test::code;

// Decoding yields a map from field name to value. A plus sign is a space, and each percent escape
// gives one raw byte, so %C3%B6 becomes the two UTF-8 bytes of a single letter.
TEST(ContestText, FormsDecodePlusAndPercentAndRefuseBrokenEscapes)
{
    // The name comes twice and the first value must win, so a later duplicate cannot replace it. A
    // field without an equals sign is present with an empty value.
    const auto fields = server::decodeForm("name=Ann+Z%C3%B6&code=AB&name=second&flag");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("name"), "Ann Z\xC3\xB6");
    EXPECT_EQ(fields->at("code"), "AB");
    EXPECT_EQ(fields->at("flag"), "");
    // An escape needs two hexadecimal digits after the percent sign: here there are none, one, and
    // two that are not hexadecimal. One such escape fails the whole form, not just its field.
    for (const char* bad : {"a=%", "a=%4", "a=%zz"}) {
        EXPECT_FALSE(server::decodeForm(bad)) << bad;
    }
}

TEST(ContestJson, ReadsObjectsOfStringsOnly)
{
    std::string problem;
    const auto members = server::parseStringObject(
        " {\"name\" : \"A\\u00e5\\ud83d\\ude00\\\"\", \"code\":\"x\"} ", problem);
    ASSERT_TRUE(members) << problem;
    EXPECT_EQ(members->at("name"), "A\xC3\xA5\xF0\x9F\x98\x80\"");
    EXPECT_TRUE(server::parseStringObject("{}", problem));
    // Besides values of other types and broken syntax, the list holds lone halves of a surrogate
    // pair, a raw control character, an overlong UTF-8 sequence, a repeated member, trailing text,
    // a byte order mark and a comment. The parser must stay this strict, with no common JSON
    // extensions.
    for (const char* bad :
         {"", "[]", "{\"a\":1}", "{\"a\":\"b\"", "{\"a\":\"b\"} x", "{\"a\":\"\\ud800\"}",
          "{\"a\":\"\\udc00\"}", "{\"a\":\"\\x\"}", "{\"a\":\"\x01\"}", "{\"a\":\"\xC0\xAF\"}",
          "{\"a\":\"b\",}", "{\"a\":\"b\",\"a\":\"c\"}", "{\"a\":{}}", "{\"a\":[\"b\"]}", "\"a\"",
          "{\"a\":\"b\"}{}", "\xEF\xBB\xBF{}", "{\"a\":\"b\"/**/}"}) {
        EXPECT_FALSE(server::parseStringObject(bad, problem)) << bad;
        EXPECT_FALSE(problem.empty());
    }
    // Both values are the same here, so it is the repeated name that counts, whether or not the
    // values agree. The exact text shows that the problem names the real cause.
    server::parseStringObject("{\"a\":\"b\",\"a\":\"b\"}", problem);
    EXPECT_EQ(problem, "a member of the JSON object is repeated");
}

TEST(ContestText, EscapesWhatHtmlGivesAMeaningTo)
{
    EXPECT_EQ(server::escapeHtml("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(ContestJson, WritesCompactlyInOrderWithMarkupEscaped)
{
    EXPECT_EQ(server::writeJson({{"z", "a\"\\\n<b>&\xC3\xA5"}, {"a", 1}, {"m", true}}),
              "{\"z\":\"a\\\"\\\\\\n\\u003cb\\u003e\\u0026\xC3\xA5\",\"a\":1,\"m\":true}\n");
    // Text from a database that is not UTF-8 still makes a valid answer.
    EXPECT_EQ(server::writeJson({{"name", "A\xC0"}}), "{\"name\":\"A\xEF\xBF\xBD\"}\n");
}

// Makes a verifier that ignores the replay's bytes and always answers with the facts given, so
// that judge's rules are tested without playing a game.
server::ReplayVerifier says(bool valid, std::uint8_t level, std::uint32_t score, bool ended,
                            const std::string& entryName = "")
{
    // Capturing by value is needed: the verifier is called after this function has returned, and
    // entryName is a reference to an argument that may be a temporary.
    return [=](const std::string&) {
        server::ReplayFacts facts;
        facts.valid = valid;
        facts.reason = valid ? "" : "a tap on a hidden launcher";
        facts.level = level;
        facts.score = score;
        facts.ended = ended;
        facts.entryName = entryName;
        return facts;
    };
}

// An empty replay means that none was sent, and an empty code that the replay must supply the
// result. The player's key keeps its default unless a test sets it.
server::SubmissionInput submission(const std::string& name, const std::string& contestCode,
                                   const std::string& replay = "")
{
    server::SubmissionInput input;
    input.name = name;
    input.code = contestCode;
    input.replay = replay;
    return input;
}

TEST(ContestRules, AReplayVerifiesOnlyTheCodesLevelAndScoreOfAnEndedGame)
{
    // The code claims level 1, which the messages call Expert, and 640 points. Each case below is
    // judged against this one submission.
    const server::SubmissionInput input = submission("Ann", code(1, 640), "replay bytes");
    struct Case {
        const char* what;
        server::ReplayVerifier verifier;
        const char* reason;  // empty: accepted as verified
    };
    // The first case gives the facts that are accepted and each later one changes a single fact,
    // so a refusal can have one cause only. An empty entry name is not compared, while one that is
    // given must equal the submitted name.
    const Case cases[] = {
        {"proves it", says(true, 1, 640, true), ""},
        {"another level", says(true, 2, 640, true),
         "the replay is of level Master, the code of level Expert"},
        {"another score", says(true, 1, 645, true), "the replay scores 645, the code 640"},
        {"not ended", says(true, 1, 640, false), "the replay's game has not ended"},
        {"cannot be played", says(false, 1, 640, true),
         "the replay cannot be played: a tap on a hidden launcher"},
        {"its entry's name", says(true, 1, 640, true, "Ann"), ""},
        {"another entry's name", says(true, 1, 640, true, "Bob"),
         "the replay's top-ten entry is under the name Bob, not Ann"},
    };
    for (const Case& each : cases) {
        const server::Verdict verdict = server::judge(input, each.verifier);
        EXPECT_EQ(verdict.reason, each.reason) << each.what;
        // The expected kind follows from the expected reason, so a case cannot state one and
        // forget the other.
        const bool accepted = each.reason[0] == '\0';
        EXPECT_EQ(verdict.kind == server::Verdict::Kind::Accepted, accepted) << each.what;
        if (accepted) {
            // The entry is looked at only after acceptance. It must carry the replay's bytes
            // along, not just the fact that they were verified.
            EXPECT_TRUE(verdict.entry.verified);
            EXPECT_EQ(verdict.entry.replay, "replay bytes");
        }
    }
}

TEST(ContestRules, WithoutAReplayTheCodeStandsUnverifiedAndTooLongAReplayIsNotPlayed)
{
    // The flag is shared by all the calls of judge below and checked once at the end: neither a
    // missing replay, nor one too long, nor a malformed code may reach the verifier.
    bool played = false;
    const server::ReplayVerifier watch = [&](const std::string&) {
        played = true;
        return server::ReplayFacts{};
    };
    std::string lower = code(2, 77);
    // The cast to unsigned char comes first because std::tolower is undefined for negative values
    // other than EOF, and char may be signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The code is sent in lower case but the entry holds the form that code() makes, so the same
    // result is not stored in two spellings. Level and score are read out of the code itself.
    const server::Verdict plain = server::judge(submission("Bo", lower), watch);
    ASSERT_EQ(plain.kind, server::Verdict::Kind::Accepted);
    EXPECT_FALSE(plain.entry.verified);
    EXPECT_EQ(plain.entry.code, code(2, 77));
    EXPECT_EQ(plain.entry.level, 2);
    EXPECT_EQ(plain.entry.score, 77U);
    // One byte over the limit, with a valid code, so only the length can be the reason.
    const server::Verdict long_ =
        server::judge(submission("Bo", code(2, 77), std::string(server::MaxReplayBytes + 1, 'x')),
                      watch);
    EXPECT_EQ(long_.kind, server::Verdict::Kind::Refused);
    EXPECT_EQ(long_.reason, "the replay is longer than any game can be");
    // A code is its twelve digits and nothing after them, not even after a NUL.
    for (const std::string& bad : {code(2, 77) + std::string(1, '\0') + "a", code(2, 77) + " ",
                                   code(2, 77).substr(0, 11)}) {
        // The three codes are 14, 13 and 11 characters long, which is why the size tells them
        // apart in a failure. A replay is sent with each, so the verifier would run if the code
        // were not checked first.
        const server::Verdict junk = server::judge(submission("Bo", bad, "replay"), watch);
        EXPECT_EQ(junk.reason, "the code is not twelve hexadecimal digits") << bad.size();
    }
    EXPECT_FALSE(played);
}

TEST(ContestRules, AReplayWithoutACodeTakesItsResultsAndAnUnfinishedOneIsNoVerdict)
{
    // With the code left empty, the level and score come from the verifier's facts, and the
    // entry's code is built from them: level 2 and 4321 points give code(2, 4321).
    const server::Verdict fromReplay =
        server::judge(submission("Ann", "", "replay"), says(true, 2, 4321, true));
    ASSERT_EQ(fromReplay.kind, server::Verdict::Kind::Accepted) << fromReplay.reason;
    EXPECT_EQ(fromReplay.entry.code, code(2, 4321));
    EXPECT_TRUE(fromReplay.entry.verified);
    // A game that scored nothing: its replay proves it, its code alone does not.
    const server::Verdict nothing =
        server::judge(submission("Ann", "", "replay"), says(true, 1, 0, true));
    ASSERT_EQ(nothing.kind, server::Verdict::Kind::Accepted) << nothing.reason;
    EXPECT_EQ(nothing.entry.level, 1);
    EXPECT_EQ(nothing.entry.score, 0U);
    // A code for zero points is refused even though the replay proves the same result. Only a
    // submission that leaves the code out can enter a game without points.
    EXPECT_EQ(server::judge(submission("Ann", code(1, 0), "replay"), says(true, 1, 0, true)).reason,
              "the code is that of an empty table");

    // Only the unfinished flag is set, the other facts keep their defaults. The flag must
    // therefore be looked at before the rest, or the missing facts would read as a refusal.
    const server::ReplayVerifier stalled = [](const std::string&) {
        server::ReplayFacts facts;
        facts.unfinished = true;
        return facts;
    };
    const server::Verdict unfinished = server::judge(submission("Ann", code(2, 4321), "replay"), stalled);
    // Unavailable differs from Refused: nothing has been found wrong with the replay, there is
    // just no answer about it.
    EXPECT_EQ(unfinished.kind, server::Verdict::Kind::Unavailable);

    server::SubmissionInput badKey = submission("Ann", code(2, 4321));
    // The code is valid and no replay is sent, so the four-digit key is the only thing left to
    // refuse.
    badKey.key = "0123";
    EXPECT_EQ(server::judge(badKey, stalled).reason,
              "the player's key is not 32 hexadecimal digits");
    // One key, one player, whatever its digits' case; the key itself is never kept.
    EXPECT_EQ(server::playerOfKey("00112233445566778899AABBCCDDEEFF"),
              server::playerOfKey("00112233445566778899aabbccddeeff"));
    // The player's identifier has 64 characters where the key has 32, so it is not simply the key
    // in one case.
    EXPECT_EQ(server::playerOfKey("00112233445566778899aabbccddeeff")->size(), 64U);
}

TEST(ContestDigest, Sha256OfTheStandardsExamples)
{
    // With an empty message the single block hashed is nothing but padding.
    EXPECT_EQ(server::hexDigest(server::sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(server::hexDigest(server::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks, and the padding's length field in a block of its own.
    EXPECT_EQ(server::hexDigest(server::sha256(
                  "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks of 64, so the padding needs a whole block after the
    // last one of data.
    EXPECT_EQ(server::hexDigest(server::sha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(ContestDaily, DatesDaysAndChallenges)
{
    EXPECT_EQ(server::dateOf(0), "1970-01-01");
    // This is the last second of day 18627, as 18628 times 86400 is 1609459200. A day number that
    // was rounded instead of cut off would already be the next one.
    EXPECT_EQ(server::dayOf(1609459199), 18627);  // 2020-12-31T23:59:59Z
    EXPECT_EQ(server::dateOf(18627), "2020-12-31");
    EXPECT_EQ(server::parseDate("2024-02-29"), 19782);
    EXPECT_EQ(server::isoTime(1609459199), "2020-12-31T23:59:59Z");
    // In turn: a leap day in a common year, a month 13, a missing zero, a trailing character, a
    // sign in place of a digit, a day before the epoch, and nothing. The sign's string has the
    // right length, so checking the length alone is not enough.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "2024-01-01x", "+024-01-01",
                            "1969-12-31", ""}) {
        EXPECT_FALSE(server::parseDate(bad)) << bad;
    }
    // The challenges are computed from the day and the secret, with no database involved, so
    // calling again with the same two gives the same boards.
    const auto day = server::challengesOf(19782, "secret");
    ASSERT_EQ(day.size(), 12U);
    std::set<std::uint32_t> seeds;
    for (const server::Challenge& challenge : day) {
        // An id and the secret are enough to rebuild the challenge, seed included. The id alone
        // leads back to the day.
        const auto back = server::challengeOf(challenge.id, "secret");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->day, 19782);
        EXPECT_EQ(back->gameType, challenge.gameType);
        EXPECT_EQ(back->level, challenge.level);
        EXPECT_EQ(back->seed, challenge.seed);
        // A challenge closes at the first second of the following day, 19783 times SecondsADay
        // here.
        EXPECT_EQ(challenge.closesAt(), 19783 * server::SecondsADay);
        seeds.insert(challenge.seed);
    }
    // A set drops duplicates, so twelve elements mean that no two challenges of the day share a
    // seed.
    EXPECT_EQ(seeds.size(), 12U);
    EXPECT_EQ(day[11].gameType, 4);
    EXPECT_EQ(day[11].level, 2);
    // Another secret, other boards; another day, other boards.
    EXPECT_NE(server::challengesOf(19782, "other")[0].seed, day[0].seed);
    EXPECT_NE(server::challengesOf(19783, "secret")[0].seed, day[0].seed);
    EXPECT_FALSE(server::challengeOf(0, "secret"));
}

TEST(ContestRules, LevelsByNumberOrName)
{
    // Level 0 is a real result and differs from an empty one, so callers must test for presence
    // and not for a nonzero value.
    EXPECT_EQ(server::parseLevel("0"), 0);
    EXPECT_EQ(server::parseLevel("expert"), 1);
    EXPECT_EQ(server::parseLevel("MASTER"), 2);
    // A number must be a single digit in range without sign or leading zero, and a name must be
    // whole: the beginning of one is not accepted.
    for (const char* bad : {"", "3", "-1", "01", "nov"}) {
        EXPECT_FALSE(server::parseLevel(bad)) << bad;
    }
}

// The store's refusals and its daily entries, on a SQLite database of the test's own.
TEST(ContestStore, OneGameOneEntryANameItsPlayersAndADailyGameInItsChallenge)
{
    // The process id in the name keeps test runs at the same time out of each other's folders.
    // Removing the folder first clears what an interrupted run with the same id may have left.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orbshift-store-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const auto database = server::openSqlite(folder.string());
    // All entries share one code, level and score, so the cases differ only by name, player, game
    // and the daily flag.
    const auto entry = [](const char* name, const char* player, const char* game, bool daily) {
        server::Entry made;
        made.name = name;
        made.player = player;
        made.code = code(1, 500);
        made.level = 1;
        made.score = 500;
        made.verified = true;
        made.gameHash = game;
        made.daily = daily;
        // The challenge is filled in for every entry. It is the daily flag that decides whether
        // the entry counts there, as the places and the final count show.
        made.challenge = {249865, 20822, true, "", 0, 0};
        return made;
    };
    using Refusal = server::StoreOutcome::Refusal;
    struct Case {
        const char* what;
        server::Entry entry;
        Refusal refusal;
        int rank;
        int place;
    };
    // The cases run in order on one database and build on each other: the refusals depend on Ann's
    // first game, and the last case on the daily game before it. A rank or place of 0 means that
    // the entry gained none.
    const Case cases[] = {
        {"a new game", entry("Ann", "pa", "g1", false), Refusal::None, 1, 0},
        {"the same game again", entry("Ann", "pa", "g1", false), Refusal::SameCode, 0, 0},
        {"under another name", entry("Bo", "pa", "g1", false), Refusal::GameSubmitted, 0, 0},
        {"by another player", entry("Cy", "pc", "g1", false), Refusal::GameSubmitted, 0, 0},
        {"the name of another", entry("Ann", "pc", "g2", false), Refusal::NameClaimed, 0, 0},
        {"the name without a player", entry("Ann", "", "g2", false), Refusal::NameClaimed, 0, 0},
        // Another game of the same result: once for the name, but it counts in its challenge.
        {"another game, the same code", entry("Ann", "pa", "g3", false), Refusal::SameCode, 0, 0},
        {"a daily game of the same code", entry("Ann", "pa", "g4", true), Refusal::None, 0, 1},
        {"a second daily game there", entry("Ann", "pa", "g5", true), Refusal::None, 0, 0},
    };
    for (const Case& each : cases) {
        const server::StoreOutcome outcome = database->store(each.entry, 100);
        EXPECT_EQ(outcome.refusal, each.refusal) << each.what;
        // Stored goes with the absence of a refusal, not with a rank or place: the second daily
        // game reports stored although both are 0.
        EXPECT_EQ(outcome.stored, each.refusal == Refusal::None) << each.what;
        EXPECT_EQ(outcome.rank, each.rank) << each.what;
        EXPECT_EQ(outcome.place, each.place) << each.what;
    }
    // Nothing a refusal touched was kept: Bo's name is still free.
    EXPECT_EQ(database->store(entry("Bo", "pb", "g6", false), 100).refusal, Refusal::None);
    // Two daily games of Ann's were taken without refusal, yet the challenge counts her once.
    EXPECT_EQ(database->dailyCount(249865), 1);
    std::filesystem::remove_all(folder);
}

TEST(ContestRateLimit, ABurstPassesThenOneEachSixthOfAMinute)
{
    // A limit of 10 a minute is a bucket of ten that regains one request every six seconds.
    server::RateLimiter limiter(10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(limiter.allow("a", 100.0)) << i;
    }
    EXPECT_FALSE(limiter.allow("a", 100.0));
    // Each address has a bucket of its own, so the other's empty one does not matter.
    EXPECT_TRUE(limiter.allow("b", 100.0));
    // After 5.9 seconds the bucket holds about 0.98 of a request, too little; at 106.1 it holds
    // about 1.02. Spending one leaves 0.02, so 106.2 is refused again. The refusals themselves
    // must cost nothing, or the request at 106.1 would fail too.
    EXPECT_FALSE(limiter.allow("a", 105.9));
    EXPECT_TRUE(limiter.allow("a", 106.1));
    EXPECT_FALSE(limiter.allow("a", 106.2));
}

TEST(ContestRateLimit, ForgetsAddressesWhoseBucketIsFullAgain)
{
    server::RateLimiter limiter(10);
    // Three thousand addresses make one request each within 30 seconds. Each bucket lacks one
    // request and is full again six seconds later, when forgetting it no longer changes any
    // answer.
    for (int i = 0; i < 3000; ++i) {
        limiter.allow("address " + std::to_string(i), i * 0.01);
    }
    EXPECT_TRUE(limiter.allow("late", 1000.0));
    // By now every earlier bucket is full again. The bound asks that memory stays limited, not
    // that each full bucket is gone at once.
    EXPECT_LT(limiter.addresses(), 1100U);
    // A limit of 0 lets the request pass instead of refusing it.
    EXPECT_TRUE(server::RateLimiter(0).allow("a", 0.0));
}

TEST(ContestRateLimit, AnIpv6AddressCountsWithItsSlash64)
{
    // An IPv4 address mapped into IPv6 gets the same key as its plain form. Of other IPv6
    // addresses only the first four groups count, so the third and fourth cases share one bucket,
    // and changing the lower half gains no new one. Text that is no address is its own key.
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, key] : cases) {
        EXPECT_EQ(server::addressKey(address), key) << address;
    }
}

TEST(ContestErrorLog, OneLineASecondThenTheCountHeldBack)
{
    std::FILE* out = std::tmpfile();
    server::ThrottledLog log(out);
    // The times run from 10.0 to 11.996. Message 0 is written, 1 to 249 fall within its second,
    // and 250 comes at 11.0, exactly one second later, and is written with their count. Messages
    // 251 to 499 are held back again, another 249.
    for (int i = 0; i < 500; ++i) {
        log.write("down " + std::to_string(i), 10.0 + i * 0.004);
    }
    // The held count goes out with the next line that is written, so without this call the last
    // 249 would not show up in the text.
    log.write("up", 12.5);
    // Going back to the start is also what C requires between writing to a stream and reading from
    // it.
    std::rewind(out);
    std::string text(4096, '\0');
    // The string is cut to the number of bytes read, or the comparison would see the zeros left
    // after the text.
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_EQ(text,
              "orbshift-contest-server: down 0\n"
              "orbshift-contest-server: down 250 (and 249 more errors held back)\n"
              "orbshift-contest-server: up (and 249 more errors held back)\n");
}

TEST(ContestConnectionPool, WorkThatThrowsGivesItsConnectionBackOrDropsABrokenOne)
{
    // Both variables are captured by reference and declared before the pool, so they outlive it.
    // The counter numbers the connections, and the value inside one tells which opening it came
    // from.
    int opened = 0;
    bool broken = false;
    server::ConnectionPool<std::unique_ptr<int>> pool(
        1, [&] { return std::make_unique<int>(++opened); },
        [&](const std::unique_ptr<int>&) { return !broken; });
    // The return type is written out because the body only throws, and would otherwise be deduced
    // as void.
    const auto fail = [](std::unique_ptr<int>&) -> int { throw std::out_of_range("a bad value"); };
    EXPECT_THROW(pool.with(fail), std::out_of_range);
    ASSERT_EQ(pool.idle(), 1);  // else the next work would wait for ever
    // The value 1 shows that the first connection was used again and no second one opened.
    EXPECT_EQ(pool.with([](std::unique_ptr<int>& connection) { return *connection; }), 1);
    broken = true;
    // The exception reaches the caller unchanged in this case too. The check then finds the
    // connection broken, so it is not put back among the idle ones.
    EXPECT_THROW(pool.with(fail), std::out_of_range);
    EXPECT_EQ(pool.idle(), 0);
    broken = false;
    // The pool's limit is one, so opening connection 2 is possible only if dropping the broken one
    // also freed its place.
    EXPECT_EQ(pool.with([](std::unique_ptr<int>& connection) { return *connection; }), 2);
    EXPECT_EQ(pool.idle(), 1);
}

}  // namespace

namespace {

// A database of the first schema's version, with entries of its time.
void makeFirstVersionDatabase(const std::filesystem::path& folder)
{
    // SQLite creates a missing database file but not the folders above it.
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper: the calling test would go on.
    ASSERT_EQ(sqlite3_open((folder / "contest.sqlite3").c_str(), &db), SQLITE_OK);
    // Nothing is put between the first migration and the INSERT, so that migration must end with
    // its own semicolon. The version row tells openSqlite which migrations are already done.
    const std::string sql =
        std::string(server::schema::VersionTable) + ";" + server::schema::Migrations[0].sqlite +
        "INSERT INTO schema_version VALUES (1);"
        "INSERT INTO submissions (level, name, code, score, verified, submitted_at) VALUES"
        " (0, 'low', 'A', 10, 1, 1), (0, 'high', 'B', 90000, 0, 2), (0, 'mid', 'C', 3000, 1, 3),"
        " (1, 'other', 'D', 5, 0, 4), (0, 'tie', 'E', 3000, 1, 5),"
        " (0, 'mid', 'G', 100, 1, 6), (0, 'low', 'H', 2000, 1, 7), (0, 'high', 'I', 90000, 0, 8);";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // The connection is closed before the test opens the same file through openSqlite.
    sqlite3_close(db);
}

// Each name's best stands once: mid's and high's later ones no higher, low's better.
TEST(ContestSqlite, ADatabaseOfTheFirstVersionKeepsItsOrderAndGainsItsCounts)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("orbshift-migration-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    makeFirstVersionDatabase(folder);
    {
        const auto database = server::openSqlite(folder.string());
        // Level 0 had seven rows: two each for low, high and mid, one for tie. One for each name
        // is left.
        EXPECT_EQ(database->entryCount(0), 4);
        EXPECT_EQ(database->entryCount(1), 1);
        std::vector<std::string> names;
        for (const auto& line : database->table(0, 0, 10)) {
            names.push_back(std::to_string(line.rank) + line.name);
        }
        // Verified entries stand before unverified ones, so high comes last in spite of its 90000
        // points. Mid and tie both have 3000, and the earlier submission goes first.
        EXPECT_EQ(names, (std::vector<std::string>{"1mid", "2tie", "3low", "4high"}));
        // Skipping two lines and taking one gives low, which must show its later 2000 points and
        // not the 10 of its first row.
        EXPECT_EQ(database->table(0, 2, 1).at(0).score, 2000U);
        server::Entry entry;
        entry.name = "new";
        entry.code = "F";
        // The new entry is verified and equals mid and tie at 3000 points. Being later, it goes
        // behind both and ahead of low's 2000, which gives rank 3.
        entry.score = 3000;
        entry.verified = true;
        EXPECT_EQ(database->store(entry, 6).rank, 3);
        EXPECT_EQ(database->entryCount(0), 5);
    }
    std::filesystem::remove_all(folder);
}

// A database of version 8, whose challenge holds entries: the counts that
// rank a daily result are made from them.
TEST(ContestSqlite, ADatabaseOfVersion8CountsItsDailyEntries)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("orbshift-migration-8-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string sql = std::string(server::schema::VersionTable) + ";";
    // The schema is built from the real migrations up to version 8, in their order, so opening the
    // database has to run only the later ones.
    for (const server::schema::Migration& migration : server::schema::Migrations) {
        if (migration.version <= 8) {
            sql += std::string(migration.sqlite) + ";";
        }
    }
    // Player pa has an entry in both challenges, so the counts must be kept by challenge and not
    // by player alone.
    sql += "INSERT INTO schema_version VALUES (8);"
           "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
           " VALUES (5, 'pa', 1, 'a', 9000, 1, 1), (5, 'pb', 1, 'b', 2000, 1, 1),"
           " (5, 'pc', 1, 'c', 2100, 1, 1), (6, 'pa', 1, 'a', 50, 1, 1);";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "contest.sqlite3").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    {
        const auto database = server::openSqlite(folder.string());
        EXPECT_EQ(database->dailyCount(5), 3);
        EXPECT_EQ(database->dailyCount(6), 1);
        server::Entry entry;
        entry.name = "d";
        entry.player = "pd";
        entry.code = code(0, 3000);
        entry.score = 3000;
        entry.verified = true;
        entry.daily = true;
        // The id 5 and day 1 match the rows inserted above, so the new entry joins their
        // challenge.
        entry.challenge = {5, 1, true, "", 0, 0};
        // With 3000 points only the 9000 is better, and 2100 and 2000 follow, so the place is 2. A
        // migration that made no counts would put the entry first.
        EXPECT_EQ(database->store(entry, 2).place, 2);
        EXPECT_EQ(database->dailyCount(5), 4);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A bucket's count may lie in several rows, some below zero (PostgreSQL
// adds a shard where another transaction holds the first): ranks, pages and
// counts add the shards up. Here SQLite's counts are split by hand.
TEST(ContestSqlite, ABucketsCountSplitOverShardsRanksAndPagesAsOne)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("orbshift-shards-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    {
        const auto database = server::openSqlite(folder.string());
        // 30 entries over three buckets, the best first: 3000, 2900, ... 100.
        for (int i = 0; i < 30; ++i) {
            server::Entry entry;
            entry.name = "n" + std::to_string(i);
            entry.code = "C" + std::to_string(i);
            // The scores fall by 100 with each name, so the entry n followed by a number has
            // exactly that many entries ahead of it, and its rank is one more.
            entry.score = static_cast<std::uint32_t>(3000 - 100 * i);
            database->store(entry, i);
        }
        // A second connection changes the counts in the same file while the database stays open.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / "contest.sqlite3").c_str(), &db), SQLITE_OK);
        // A bucket of 10 becomes 15 in shard 0, -7 in shard 7 and 2 in shard 9, still 10 in sum.
        // Reading one shard alone, or skipping negative rows, gives a wrong count. Both inserts
        // select shard 0 only, so the second does not copy the rows made by the first.
        const char* split =
            "UPDATE standing_counts SET entries = entries + 5;"
            "INSERT INTO standing_counts (level, tier, bucket, shard, entries)"
            " SELECT level, tier, bucket, 7, -7 FROM standing_counts WHERE shard = 0;"
            "INSERT INTO standing_counts (level, tier, bucket, shard, entries)"
            " SELECT level, tier, bucket, 9, 2 FROM standing_counts WHERE shard = 0;";
        EXPECT_EQ(sqlite3_exec(db, split, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        EXPECT_EQ(database->entryCount(0), 30);
        // The offsets take in both ends and steps from one group of ten to the next, where a wrong
        // sum would shift the page. At 29 a single line is left of the three asked for.
        for (const int offset : {0, 9, 10, 19, 20, 29}) {
            const auto lines = database->table(0, offset, 3);
            ASSERT_FALSE(lines.empty()) << offset;
            EXPECT_EQ(lines[0].rank, offset + 1);
            EXPECT_EQ(lines[0].name, "n" + std::to_string(offset));
        }
        // An offset just past the last entry gives an empty page, not an error.
        EXPECT_TRUE(database->table(0, 30, 3).empty());
        server::Entry entry;
        entry.name = "late";
        entry.code = "L";
        // This falls between n19 with 1100 points and n20 with 1000, so twenty entries are better
        // and the rank is 21.
        entry.score = 1050;
        EXPECT_EQ(database->store(entry, 40).rank, 21);
    }
    // The inner block has ended by now, so the database is closed before its folder is removed.
    std::filesystem::remove_all(folder);
}

}  // namespace
