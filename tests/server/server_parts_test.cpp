// The contest server's parts alone: the codings it reads, the rules with a
// verifier's verdicts given, and the rate limit's clock (base64 and UTF-8:
// tests/codings).
#include <gtest/gtest.h>

#include "server/json.h"
#include "server/rate_limit.h"
#include "server/rules.h"
#include "server/text.h"
#include "tests/server/game_replays.h"

namespace {

using contest_test::code;

TEST(ContestText, FormsDecodePlusAndPercentAndRefuseBrokenEscapes)
{
    const auto fields = server::decodeForm("name=Ann+Z%C3%B6&code=AB&name=second&flag");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("name"), "Ann Z\xC3\xB6");
    EXPECT_EQ(fields->at("code"), "AB");
    EXPECT_EQ(fields->at("flag"), "");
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
    for (const char* bad :
         {"", "[]", "{\"a\":1}", "{\"a\":\"b\"", "{\"a\":\"b\"} x", "{\"a\":\"\\ud800\"}",
          "{\"a\":\"\\udc00\"}", "{\"a\":\"\\x\"}", "{\"a\":\"\x01\"}", "{\"a\":\"\xC0\xAF\"}",
          "{\"a\":\"b\",}", "{\"a\":\"b\",\"a\":\"c\"}"}) {
        EXPECT_FALSE(server::parseStringObject(bad, problem)) << bad;
        EXPECT_FALSE(problem.empty());
    }
}

TEST(ContestText, EscapesWhatHtmlAndJsonGiveAMeaningTo)
{
    EXPECT_EQ(server::escapeHtml("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(server::quoteJson("a\"\\\n<\x7F\xC3\xA5"),
              "\"a\\\"\\\\\\u000a\\u003c\\u007f\xC3\xA5\"");
}

server::ReplayVerifier says(bool valid, std::uint8_t level, std::uint32_t score, bool ended)
{
    return [=](const std::string&) {
        server::ReplayVerdict verdict;
        verdict.valid = valid;
        verdict.reason = valid ? "" : "a tap on a hidden launcher";
        verdict.facts = {level, score, ended};
        return verdict;
    };
}

TEST(ContestRules, AReplayVerifiesOnlyTheCodesLevelAndScoreOfAnEndedGame)
{
    const server::SubmissionInput input{"Ann", code(1, 640), "replay bytes"};
    struct Case {
        const char* what;
        server::ReplayVerifier verifier;
        const char* reason;  // empty: accepted as verified
    };
    const Case cases[] = {
        {"proves it", says(true, 1, 640, true), ""},
        {"another level", says(true, 2, 640, true),
         "the replay is of level Master, the code of level Expert"},
        {"another score", says(true, 1, 645, true), "the replay scores 645, the code 640"},
        {"not ended", says(true, 1, 640, false), "the replay's game has not ended"},
        {"cannot be played", says(false, 1, 640, true),
         "the replay cannot be played: a tap on a hidden launcher"},
    };
    for (const Case& each : cases) {
        const server::Judgement judgement = server::judge(input, each.verifier);
        EXPECT_EQ(judgement.reason, each.reason) << each.what;
        EXPECT_EQ(judgement.entry.has_value(), each.reason[0] == '\0') << each.what;
        if (judgement.entry) {
            EXPECT_TRUE(judgement.entry->verified);
            EXPECT_EQ(judgement.entry->replay, "replay bytes");
        }
    }
}

TEST(ContestRules, WithoutAReplayTheCodeStandsUnverifiedAndTooLongAReplayIsNotPlayed)
{
    bool played = false;
    const server::ReplayVerifier watch = [&](const std::string&) {
        played = true;
        return server::ReplayVerdict{};
    };
    std::string lower = code(2, 77);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const server::Judgement plain = server::judge({"Bo", lower, ""}, watch);
    ASSERT_TRUE(plain.entry);
    EXPECT_FALSE(plain.entry->verified);
    EXPECT_EQ(plain.entry->code, code(2, 77));
    EXPECT_EQ(plain.entry->level, 2);
    EXPECT_EQ(plain.entry->score, 77U);
    const server::Judgement long_ =
        server::judge({"Bo", code(2, 77), std::string(server::MaxReplayBytes + 1, 'x')}, watch);
    EXPECT_FALSE(long_.entry);
    EXPECT_EQ(long_.reason, "the replay is longer than any game can be");
    EXPECT_FALSE(played);
}

TEST(ContestRules, LevelsByNumberOrName)
{
    EXPECT_EQ(server::parseLevel("0"), 0);
    EXPECT_EQ(server::parseLevel("expert"), 1);
    EXPECT_EQ(server::parseLevel("MASTER"), 2);
    for (const char* bad : {"", "3", "-1", "01", "nov"}) {
        EXPECT_FALSE(server::parseLevel(bad)) << bad;
    }
}

TEST(ContestRateLimit, ABurstPassesThenOneEachSixthOfAMinute)
{
    server::RateLimiter limiter(10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(limiter.allow("a", 100.0)) << i;
    }
    EXPECT_FALSE(limiter.allow("a", 100.0));
    EXPECT_TRUE(limiter.allow("b", 100.0));
    EXPECT_FALSE(limiter.allow("a", 105.9));
    EXPECT_TRUE(limiter.allow("a", 106.1));
    EXPECT_FALSE(limiter.allow("a", 106.2));
}

TEST(ContestRateLimit, ForgetsAddressesWhoseBucketIsFullAgain)
{
    server::RateLimiter limiter(10);
    for (int i = 0; i < 3000; ++i) {
        limiter.allow("address " + std::to_string(i), i * 0.01);
    }
    EXPECT_TRUE(limiter.allow("late", 1000.0));
    EXPECT_LT(limiter.addresses(), 1100U);
    EXPECT_TRUE(server::RateLimiter(0).allow("a", 0.0));
}

}  // namespace
