// The daily challenges end to end over HTTP, on both databases: attempts,
// players' keys and names, one entry a game, the server's own clock, and a
// verification the server could not finish.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "codings/base64.h"
#include "server/daily.h"
#include "server/json.h"
#include "server/rules.h"
#include "server/schema.h"
#include "tests/server/admin_tool.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t Day = 20822;  // 2027-01-04
constexpr std::int64_t Morning = Day * server::SecondsADay + 10 * 3600;
const std::string KeyA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string KeyB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string KeyC = "cccccccccccccccccccccccccccccccc";

struct Answer {
    int status = 0;
    Json body;
    std::string retryAfter;
};

Answer answerOf(const httplib::Result& result)
{
    if (!result) {
        return {};
    }
    return {result->status, Json::parse(result->body, nullptr, false),
            result->get_header_value("Retry-After")};
}

// A server on its own database whose clock a file holds.
class DailyServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        clockFile_ = ::testing::TempDir() + "orbshift-clock-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setClock(Morning);
    }
    void TearDown() override { std::remove(clockFile_.c_str()); }

    void setClock(std::int64_t seconds)
    {
        std::ofstream(clockFile_) << seconds << "\n";
        now_ = seconds;
    }
    void advance(std::int64_t seconds) { setClock(now_ + seconds); }

    std::vector<std::string> options(std::vector<std::string> extra = {}) const
    {
        extra.insert(extra.end(), {"--clock-file", clockFile_, "--rate-limit", "0"});
        return extra;
    }

    static Answer attempt(httplib::Client& client, const std::string& key, std::uint32_t challenge,
                          const std::string& name = "")
    {
        Json body = {{"key", key}, {"challenge", std::to_string(challenge)}};
        if (!name.empty()) {
            body["name"] = name;
        }
        return answerOf(client.Post("/api/attempts", body.dump(), "application/json"));
    }

    static Answer submit(httplib::Client& client, const std::string& name, const std::string& key,
                         const std::string& attemptId, const std::string& replay,
                         const std::string& contestCode = "")
    {
        Json body = {{"name", name}, {"replay", codings::encodeBase64(replay)}};
        if (!key.empty()) {
            body["key"] = key;
        }
        if (!attemptId.empty()) {
            body["attempt"] = attemptId;
        }
        if (!contestCode.empty()) {
            body["code"] = contestCode;
        }
        return answerOf(client.Post("/api/submissions", body.dump(), "application/json"));
    }

    static Json today(httplib::Client& client)
    {
        return answerOf(client.Get("/api/challenges/today")).body;
    }

    // The day's challenge of a type and level.
    static Json challengeOf(const Json& day, int gameType, int level)
    {
        for (const Json& challenge : day["challenges"]) {
            if (challenge["type"] == gameType && challenge["level"] == level) {
                return challenge;
            }
        }
        ADD_FAILURE() << "no challenge of type " << gameType << " level " << level;
        return {};
    }

    // A game of the challenge that scores, and not `otherThan`, from `firstLauncher` on.
    static PlayedGame gameFor(const Json& challenge, BYTE firstLauncher = 0,
                              std::uint32_t otherThan = 0)
    {
        const auto id = challenge["id"].get<std::uint32_t>();
        const auto day = *server::parseDate(challenge["date"].get<std::string>());
        PlayedGame game;
        for (BYTE first = firstLauncher;
             (game.score == 0 || game.score == otherThan) && first < firstLauncher + 44; ++first) {
            game =
                playToTheEnd(challenge["seed"].get<DWORD>(), challenge["level"].get<BYTE>(),
                             challenge["type"].get<BYTE>(), {id, static_cast<DWORD>(day)}, first);
        }
        return game;
    }

    // Seconds enough to play `game` at the game's own speed, as the
    // server counts them (whole seconds, one less to be sure).
    static std::int64_t playTime(const PlayedGame& game)
    {
        return static_cast<std::int64_t>(game.playTimeMs / 1000 + 2);
    }

    struct RankedTry {
        std::string name;
        std::string key;
        const PlayedGame* game;
    };
    // Each player's ranked attempt at the challenge, then its game sent once
    // every one of them can have been played.
    void sendRankedTries(httplib::Client& client, std::uint32_t challenge,
                         const std::vector<RankedTry>& tries)
    {
        std::vector<std::string> attempts;
        std::int64_t longest = 0;
        for (const RankedTry& each : tries) {
            attempts.push_back(attempt(client, each.key, challenge).body.value("attempt", ""));
            longest += playTime(*each.game);
        }
        advance(longest);
        for (std::size_t i = 0; i < tries.size(); ++i) {
            const Answer sent =
                submit(client, tries[i].name, tries[i].key, attempts[i], tries[i].game->bytes);
            ASSERT_EQ(sent.status, 200) << tries[i].name << sent.body;
        }
    }

    TestDatabase database;
    std::string clockFile_;
    std::int64_t now_ = 0;
};

std::string attemptIdOf(const Answer& answer) { return answer.body.value("attempt", ""); }

TEST_F(DailyServer, ChallengesComeEachUtcDayFromTheServersSecret)
{
    setClock(Morning + 14 * 3600 - 1);  // 23:59:59
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Json first = today(client);
    EXPECT_EQ(first["date"], "2027-01-04");
    ASSERT_EQ(first["challenges"].size(), 12U);
    const Json unicolor = first["challenges"][0];
    EXPECT_EQ(unicolor["type"], 1);
    EXPECT_EQ(unicolor["level"], 0);
    EXPECT_EQ(unicolor["closes_at"], "2027-01-05T00:00:00Z");
    EXPECT_NE(unicolor["seed"], 0);

    setClock(Morning + 14 * 3600);  // 00:00:00 of the next day
    const Json next = today(client);
    EXPECT_EQ(next["date"], "2027-01-05");
    EXPECT_NE(next["challenges"][0]["id"], unicolor["id"]);
    EXPECT_NE(next["challenges"][0]["seed"], unicolor["seed"]);
    // The day before stays readable and the same; the day after is not out.
    EXPECT_EQ(answerOf(client.Get("/api/challenges?date=2027-01-04")).body, first);
    EXPECT_EQ(answerOf(client.Get("/api/challenges?date=2027-01-06")).status, 404);
    EXPECT_EQ(answerOf(client.Get("/api/challenges?date=2027-02-30")).status, 400);
    // Yesterday's challenge takes no attempt now.
    const Answer closed = attempt(client, KeyA, unicolor["id"].get<std::uint32_t>());
    EXPECT_EQ(closed.status, 422);
    EXPECT_EQ(closed.body["reason"], "the challenge closed at 2027-01-05T00:00:00Z");

    // The secret is the database's: a restart gives the same boards, and it is never sent.
    const std::string secretless =
        answerOf(client.Get("/api/challenges?date=2027-01-04")).body.dump();
    EXPECT_EQ(server.terminate(), 0);
    ServerProcess again(database, options());
    auto second = again.client();
    EXPECT_EQ(answerOf(second.Get("/api/challenges?date=2027-01-04")).body.dump(), secretless);
    EXPECT_NE(answerOf(second.Get("/daily?date=2027-01-04")).status, 404);
}

TEST_F(DailyServer, OneRankedTryAChallengeAndWhatDoesNotRank)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Json day = today(client);
    const Json master = challengeOf(day, 1, 2);
    const auto masterId = master["id"].get<std::uint32_t>();
    const PlayedGame game = gameFor(master);
    const PlayedGame practiceGame = gameFor(master, 11, game.score);
    ASSERT_NE(game.bytes, practiceGame.bytes);
    ASSERT_GT(game.playTimeMs, 1000U);

    const Answer ranked = attempt(client, KeyA, masterId);
    ASSERT_EQ(ranked.status, 200) << ranked.body;
    EXPECT_EQ(ranked.body["ranked"], true);
    EXPECT_EQ(ranked.body["challenge"]["seed"], master["seed"]);
    const Answer practice = attempt(client, KeyA, masterId);
    EXPECT_EQ(practice.body["ranked"], false);
    EXPECT_NE(practice.body["note"].get<std::string>().find("practice"), std::string::npos);
    const Answer lateTry = attempt(client, KeyB, masterId);
    attempt(client, KeyC, masterId);  // C's ranked try, never sent
    advance(playTime(practiceGame) + playTime(game));

    // Replays that are not the challenge's game on the attempt.
    Replay otherSeed = game.replay;
    otherSeed.segments[0].seed += 1;
    const PlayedGame novice = gameFor(challengeOf(day, 1, 0));
    Replay novicesChallenge = novice.replay;
    novicesChallenge.challenge = game.replay.challenge;  // claims the Master challenge
    Replay noChallenge = game.replay;
    noChallenge.challenge = {};
    struct Refused {
        const char* what;
        std::string key;
        std::string attemptId;
        std::string replay;
        int status;
        const char* reason;
    };
    const Refused refusals[] = {
        {"another seed", KeyA, attemptIdOf(ranked), fileOf(otherSeed), 422, "the replay "},
        {"another challenge's level", KeyA, attemptIdOf(ranked), fileOf(novicesChallenge), 422,
         "the replay is not the challenge's game (its seed, type and level)"},
        {"another challenge", KeyA, attemptIdOf(ranked), novice.bytes, 422,
         "the replay is not of the attempt's challenge"},
        {"no challenge", KeyA, attemptIdOf(ranked), fileOf(noChallenge), 422,
         "the replay is not of the attempt's challenge"},
        {"another player's attempt", KeyB, attemptIdOf(ranked), game.bytes, 422,
         "the attempt is not one of this player's"},
        {"no key", "", attemptIdOf(ranked), game.bytes, 422, "a daily game needs the player's key"},
    };
    for (const Refused& each : refusals) {
        const Answer answer = submit(client, "Ann", each.key, each.attemptId, each.replay);
        EXPECT_EQ(answer.status, each.status) << each.what << answer.body;
        EXPECT_EQ(answer.body.value("reason", "").rfind(each.reason, 0), 0U)
            << each.what << answer.body;
    }

    // The first try in time ranks, with its place and streak.
    const Answer first = submit(client, "Ann", KeyA, attemptIdOf(ranked), game.bytes);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body["mark"], "daily game, first try, in time");
    EXPECT_EQ(first.body["daily"]["ranked"], true);
    EXPECT_EQ(first.body["daily"]["place"], 1);
    EXPECT_EQ(first.body["daily"]["streak"], 1);
    EXPECT_EQ(first.body["score"], game.score);
    // The practice try is a replayed result, never ranked in the challenge.
    const Answer second = submit(client, "Ann", KeyA, attemptIdOf(practice), practiceGame.bytes);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.body["mark"], "replayed");
    EXPECT_EQ(second.body["daily"]["ranked"], false);
    EXPECT_EQ(second.body["daily"]["why"], "a later try at this challenge: practice, never ranked");

    // One game, one entry: not again, not under another name nor another key.
    const Answer sameName = submit(client, "Ann", KeyA, attemptIdOf(ranked), game.bytes);
    EXPECT_EQ(sameName.status, 409);
    const Answer otherName = submit(client, "Annie", KeyA, "", game.bytes);
    EXPECT_EQ(otherName.status, 409);
    EXPECT_EQ(otherName.body["reason"], "this game was already submitted");
    const Answer otherKey = submit(client, "Bea", KeyB, attemptIdOf(lateTry), game.bytes);
    EXPECT_EQ(otherKey.status, 409);
    EXPECT_EQ(otherKey.body["reason"], "this game was already submitted");
    // The name is Ann's key's: another key, or none, cannot send under it.
    const Answer claimed = submit(client, "Ann", KeyB, "", "", code(2, 100));
    EXPECT_EQ(claimed.status, 409);
    EXPECT_EQ(claimed.body["reason"], "this name is another player's");
    EXPECT_EQ(submit(client, "Ann", "", "", "", code(2, 100)).status, 409);

    // Faster than its game can be played: refused, whatever the attempt.
    const PlayedGame quickGame = gameFor(master, 23);
    const Answer quickAttempt = attempt(client, KeyC, masterId);  // a practice try, just begun
    const Answer quick = submit(client, "Cy", KeyC, attemptIdOf(quickAttempt), quickGame.bytes);
    EXPECT_EQ(quick.status, 422) << quick.body;
    EXPECT_NE(quick.body["reason"].get<std::string>().find("its game alone takes"),
              std::string::npos);

    // After the close and its grace: a replayed result, not ranked.
    const PlayedGame lateGame = gameFor(master, 31);
    setClock((Day + 1) * server::SecondsADay + server::SubmissionGraceSeconds + 1);
    const Answer late = submit(client, "Bea", KeyB, attemptIdOf(lateTry), lateGame.bytes);
    ASSERT_EQ(late.status, 200) << late.body;
    EXPECT_EQ(late.body["mark"], "replayed");
    EXPECT_EQ(late.body["daily"]["why"], "sent after the challenge closed at 2027-01-05T00:00:00Z");

    const Json table =
        answerOf(client.Get("/api/challenges/table?id=" + std::to_string(masterId))).body;
    ASSERT_EQ(table["entries"].size(), 1U) << table;
    EXPECT_EQ(table["entries"][0]["name"], "Ann");
    EXPECT_EQ(table["entries"][0]["mark"], "daily game, first try, in time");
    // The all-time table holds each replayed game once.
    const std::string allTime = answerOf(client.Get("/api/tables?level=2")).body.dump();
    EXPECT_NE(allTime.find("\"Bea\""), std::string::npos) << allTime;
    EXPECT_EQ(allTime.find("\"Annie\""), std::string::npos) << allTime;
}

// An attempt sent with the name its game is to rank under is refused when
// the game could not rank under it, before the try is spent on it.
TEST_F(DailyServer, AnAttemptUnderANameItCannotRankUnderIsRefusedBeforeItsGame)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const auto masterId = challengeOf(today(client), 1, 2)["id"].get<std::uint32_t>();
    ASSERT_EQ(submit(client, "Ann", KeyA, "", "", code(2, 100)).status, 200);
    const struct {
        const char* name;
        int status;
        const char* reason;
    } refusals[] = {
        {"Ann", 409, "this name is another player's"},
        {"Thirteen char", 422, "the name is longer than 12 characters"},
    };
    for (const auto& each : refusals) {
        const Answer refused = attempt(client, KeyB, masterId, each.name);
        EXPECT_EQ(refused.status, each.status) << each.name << refused.body;
        EXPECT_EQ(refused.body.value("reason", ""), each.reason) << each.name;
    }
    // Neither was a try: the next is still the ranked one.
    EXPECT_EQ(attempt(client, KeyB, masterId, "Bea").body["ranked"], true);
    EXPECT_EQ(attempt(client, KeyA, masterId, "Ann").body["ranked"], true);
}

// The server's times are whole seconds: a replay sent as many seconds after
// its attempt as its game takes, rounded up, may have come sooner than it
// can be played; a second more, and it cannot have.
TEST_F(DailyServer, AReplayRanksOnlyOnceItsGameCanSurelyHaveBeenPlayed)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Json master = challengeOf(today(client), 1, 2);
    const PlayedGame game = gameFor(master);
    const Answer begun = attempt(client, KeyA, master["id"].get<std::uint32_t>());
    advance(static_cast<std::int64_t>((game.playTimeMs + 999) / 1000));
    const Answer early = submit(client, "Ann", KeyA, attemptIdOf(begun), game.bytes);
    EXPECT_EQ(early.status, 422) << early.body;
    EXPECT_NE(early.body.value("reason", "").find("its game alone takes"), std::string::npos)
        << early.body;
    advance(1);
    const Answer sure = submit(client, "Ann", KeyA, attemptIdOf(begun), game.bytes);
    EXPECT_EQ(sure.status, 200) << sure.body;
    EXPECT_EQ(sure.body["mark"], "daily game, first try, in time");
}

TEST_F(DailyServer, AStreakCountsDaysInARowAndTwoTriesADayOnce)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    int streak = 0;
    for (int day = 0; day < 2; ++day) {
        const Json challenges = today(client);
        for (const int level : {1, 2}) {
            const Json challenge = challengeOf(challenges, 1, level);
            const PlayedGame game = gameFor(challenge);
            const Answer begun = attempt(client, KeyA, challenge["id"].get<std::uint32_t>());
            advance(playTime(game));
            const Answer sent = submit(client, "Ann", KeyA, attemptIdOf(begun), game.bytes);
            ASSERT_EQ(sent.status, 200) << sent.body;
            streak = sent.body["daily"]["streak"].get<int>();
            EXPECT_EQ(streak, day + 1) << "day " << day << " level " << level;
        }
        setClock((Day + day + 1) * server::SecondsADay + 3600);
    }
    EXPECT_EQ(streak, 2);
}

// A day's game sent in its grace, after the next day's: the next day's
// line then counts it, and stops counting it once it is withdrawn. Each day
// at another level, so that each result is a submission of its own (a code
// a name already holds is not stored again).
TEST_F(DailyServer, ADaysGameSentInItsGraceAfterTheNextDaysCountsInTheNextDaysStreak)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const auto send = [&](const Json& challenge, const std::string& attemptId) {
        const Answer sent = submit(client, "Ann", KeyA, attemptId, gameFor(challenge).bytes);
        EXPECT_EQ(sent.status, 200) << sent.body;
        return sent.body["daily"].value("streak", 0);
    };
    const auto begin = [&](const Json& challenge) {
        return attemptIdOf(attempt(client, KeyA, challenge["id"].get<std::uint32_t>()));
    };
    const Json first = challengeOf(today(client), 1, 0);
    const std::string firstTry = begin(first);
    advance(playTime(gameFor(first)));
    EXPECT_EQ(send(first, firstTry), 1);

    setClock((Day + 2) * server::SecondsADay - 60);  // 23:59 of the next day
    const Json second = challengeOf(today(client), 1, 1);
    const std::string secondTry = begin(second);
    setClock((Day + 2) * server::SecondsADay + 30);  // 00:00:30 of the day after
    const Json third = challengeOf(today(client), 1, 2);
    const std::string thirdTry = begin(third);
    const std::int64_t longest = std::max(playTime(gameFor(second)), playTime(gameFor(third)));
    ASSERT_LT(longest + 30, server::SubmissionGraceSeconds);
    advance(longest);
    EXPECT_EQ(send(third, thirdTry), 1);
    EXPECT_EQ(send(second, secondTry), 2);
    const auto thirdsStreak = [&] {
        const Json table = answerOf(client.Get("/api/challenges/table?id=" +
                                               std::to_string(third["id"].get<std::uint32_t>())))
                               .body;
        EXPECT_EQ(table["entries"].size(), 1U) << table;
        return table["entries"].empty() ? 0 : table["entries"][0].value("streak", 0);
    };
    EXPECT_EQ(thirdsStreak(), 3);

    const std::string latest = admin(database, {"list"}).output;
    ASSERT_EQ(admin(database, {"hide", latest.substr(0, latest.find(' '))}).status, 0);
    EXPECT_EQ(thirdsStreak(), 1);
}

// The head of a replay of `challenge`, all of it the store reads.
std::string replayHeadOf(std::uint32_t challenge)
{
    std::string head = "ORBR\2";
    for (int byte = 0; byte < 4; ++byte) {
        head += static_cast<char>(challenge >> (8 * byte) & 0xFF);
    }
    return head;
}

// A streak is the days in a row with a ranked result up to its line's day,
// whatever order the days' results came in, a day's several counting once
// and a withdrawn one not at all: the streak each result is answered with,
// then the lines' streaks in their challenges' tables (day and level:
// streak), one player a case.
TEST_F(DailyServer, AStreakIsTheRankedDaysInARowWhateverOrderTheyCameIn)
{
    struct Step {
        int day;
        int level;
        int answered;  // the streak sent back; 0: withdraw that day's and level's result
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* lines;
    };
    const Case cases[] = {
        {"in order", {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, "0.0:1 1.0:2 2.0:3 "},
        {"a day sent after the next day's, in its grace",
         {{0, 0, 1}, {2, 0, 1}, {1, 0, 2}, {3, 0, 4}},
         "0.0:1 1.0:2 2.0:3 3.0:4 "},
        {"a missed day", {{0, 0, 1}, {1, 0, 2}, {3, 0, 1}, {4, 0, 2}}, "0.0:1 1.0:2 3.0:1 4.0:2 "},
        {"a day sent late across a missed day", {{2, 0, 1}, {0, 0, 1}}, "0.0:1 2.0:1 "},
        {"two tries a day",
         {{0, 0, 1}, {0, 1, 1}, {1, 1, 2}, {1, 0, 2}},
         "0.0:1 0.1:1 1.0:2 1.1:2 "},
        {"two tries of a day sent after the next day's",
         {{1, 0, 1}, {0, 0, 1}, {0, 2, 1}, {2, 0, 3}},
         "0.0:1 0.2:1 1.0:2 2.0:3 "},
        {"a withdrawn day's result",
         {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {1, 0, 0}, {3, 0, 2}},
         "0.0:1 2.0:1 3.0:2 "},
        {"one of a day's two results withdrawn",
         {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}, {2, 0, 3}, {1, 1, 0}},
         "0.0:1 1.0:2 2.0:3 "},
    };
    const auto store = database.open();
    const auto challengeOf = [](int day, int level) {
        return static_cast<std::uint32_t>((Day + day) * server::ChallengesADay + level + 1);
    };
    int player = 0;
    for (const Case& each : cases) {
        const std::string name = "n" + std::to_string(++player);
        server::Entry entry;
        entry.name = name;
        entry.player = "p" + std::to_string(player);
        entry.verified = true;
        entry.daily = true;
        for (const Step& step : each.steps) {
            const std::uint32_t score = 1000 + 10 * step.day + step.level;
            if (step.answered == 0) {
                std::int64_t id = 0;
                for (const server::Submission& sent : store->recent(1000)) {
                    id = sent.name == name && sent.score == score ? sent.id : id;
                }
                ASSERT_TRUE(store->withdraw(id, step.level == 0, 1)) << each.what;
                continue;
            }
            entry.level = static_cast<std::uint8_t>(step.level);
            entry.score = score;
            entry.code = code(entry.level, score);
            entry.challenge = {challengeOf(step.day, step.level), Day + step.day, true, "", 0, 0};
            entry.replay = replayHeadOf(entry.challenge.challengeId);
            const server::StoreOutcome stored =
                store->store(entry, (Day + step.day) * server::SecondsADay);
            EXPECT_EQ(stored.streak, step.answered)
                << each.what << ": day " << step.day << " level " << step.level;
        }
        std::string lines;
        for (int day = 0; day < 5; ++day) {
            for (int level = 0; level < 3; ++level) {
                for (const server::DailyStanding& line :
                     store->dailyTable(challengeOf(day, level), 0, 50)) {
                    if (line.name == name) {
                        lines += std::to_string(day) + "." + std::to_string(level) + ":" +
                                 std::to_string(line.streak) + " ";
                    }
                }
            }
        }
        EXPECT_EQ(lines, each.lines) << each.what;
    }
}

// A withdrawn daily result takes its own challenge's line away, not the
// line of another challenge's result of its name, score and second.
TEST_F(DailyServer, AWithdrawnDailyResultTakesOnlyItsOwnChallengesLine)
{
    const auto store = database.open();
    server::Entry entry;
    entry.name = "Ann";
    entry.player = "pa";
    entry.score = 1500;
    entry.verified = true;
    entry.daily = true;
    for (const int level : {0, 1}) {
        entry.level = static_cast<std::uint8_t>(level);
        entry.code = code(entry.level, entry.score);
        const auto challenge = static_cast<std::uint32_t>(Day * server::ChallengesADay + level + 1);
        entry.challenge = {challenge, Day, true, "", 0, 0};
        entry.replay = replayHeadOf(challenge);
        ASSERT_TRUE(store->store(entry, Morning).stored);
    }
    std::int64_t levelOne = 0;
    for (const server::Submission& sent : store->recent(10)) {
        levelOne = sent.level == 1 ? sent.id : levelOne;
    }
    ASSERT_TRUE(store->withdraw(levelOne, false, Morning));
    EXPECT_EQ(store->dailyCount(static_cast<std::uint32_t>(Day * server::ChallengesADay + 1)), 1);
    EXPECT_EQ(store->dailyCount(static_cast<std::uint32_t>(Day * server::ChallengesADay + 2)), 0);
}

// A ranked result's place: the entries in the buckets of scores above its
// own, those above it in its bucket and those of its score sent earlier (or
// at once by a lower player), but a banned player's; the table agrees.
TEST_F(DailyServer, APlaceCountsTheEntriesBeforeItAcrossBucketsTiesAndBans)
{
    const auto store = database.open();
    constexpr std::uint32_t Challenge = 249865;
    struct Sent {
        const char* player;
        std::uint32_t score;
        std::int64_t at;
        int place;
    };
    // Place 0: pb's key banned, out of the places from there on.
    const Sent sent[] = {
        {"pa", 3000, 100, 1}, {"pb", 5000, 100, 1},   {"pc", 3000, 90, 2}, {"pd", 3000, 90, 3},
        {"pe", 2100, 50, 5},  {"pf", 100000, 200, 1}, {"banned", 0, 0, 0}, {"pg", 4000, 100, 2},
        {"ph", 1023, 10, 7},  {"pi", 1024, 10, 7},
    };
    for (const Sent& each : sent) {
        if (each.place == 0) {
            store->ban("key", "pb", 300);
            continue;
        }
        server::Entry entry;
        entry.name = std::string("n") + each.player;
        entry.player = each.player;
        entry.code = code(1, each.score);
        entry.level = 1;
        entry.score = each.score;
        entry.verified = true;
        entry.gameHash = std::string("g") + each.player;
        entry.daily = true;
        entry.challenge = {Challenge, Day, true, "", 0, 0};
        const server::StoreOutcome outcome = store->store(entry, each.at);
        ASSERT_TRUE(outcome.stored) << each.player;
        EXPECT_EQ(outcome.place, each.place) << each.player;
    }
    EXPECT_EQ(store->dailyCount(Challenge), 8);
    std::string table;
    for (const server::DailyStanding& line : store->dailyTable(Challenge, 0, 20)) {
        table += std::to_string(line.rank) + line.name + " ";
    }
    EXPECT_EQ(table, "1npf 2npg 3npc 4npd 5npa 6npe 7npi 8nph ");
}

// A PostgreSQL database of version 8 with results: the counts its
// triggers kept go on adding up as names' lines move, and the daily counts
// are made from the entries there are (SQLite's: the parts' test).
TEST_F(DailyServer, APostgresDatabaseOfVersion8KeepsItsCountsRight)
{
    if (!database.isPostgres()) {
        GTEST_SKIP() << "PostgreSQL's migration";
    }
    std::string sql = std::string(server::schema::VersionTable) + ";";
    for (const server::schema::Migration& migration : server::schema::Migrations) {
        if (migration.version <= 8) {
            sql += std::string(migration.postgres) + ";";
        }
    }
    database.execute(
        sql + "INSERT INTO schema_version VALUES (8);"
              "INSERT INTO submissions (level, name, code, score, verified, submitted_at) VALUES"
              " (1, 'a', 'A', 3000, 1, 1), (1, 'b', 'B', 2000, 1, 1), (1, 'c', 'C', 2500, 1, 1);"
              "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at,"
              " streak) VALUES (5, 'pa', 1, 'a', 9000, 1, 1), (5, 'pb', 1, 'b', 2000, 1, 1);");
    const auto store = database.open();
    server::Entry better;
    better.name = "a";
    better.code = code(1, 4000);
    better.level = 1;
    better.score = 4000;
    better.verified = true;
    EXPECT_EQ(store->store(better, 2).rank, 1);
    EXPECT_EQ(store->entryCount(1), 3);
    std::string table;
    for (const server::Standing& line : store->table(1, 1, 5)) {
        table += std::to_string(line.rank) + line.name + std::to_string(line.score) + " ";
    }
    EXPECT_EQ(table, "2c2500 3b2000 ");
    EXPECT_EQ(store->dailyCount(5), 2);
    server::Entry daily = better;
    daily.name = "d";
    daily.player = "pd";
    daily.score = 3000;
    daily.code = code(1, 3000);
    daily.daily = true;
    daily.challenge = {5, 1, true, "", 0, 0};
    EXPECT_EQ(store->store(daily, 3).place, 2);
}

// A database of version 10 kept the streaks a day's result was stored with;
// the next version makes every one again from the days there are.
TEST_F(DailyServer, ADatabaseOfVersion10HasItsStreaksMadeAgain)
{
    database.open();
    database.execute(
        "UPDATE schema_version SET version = 10;"
        "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
        " VALUES (13, 'pa', 1, 'a', 10, 1, 1), (25, 'pa', 2, 'a', 20, 1, 1),"
        " (26, 'pa', 2, 'a', 21, 1, 1), (37, 'pa', 3, 'a', 30, 1, 2), (61, 'pa', 5, 'a', 50, 1, 1),"
        " (25, 'pb', 2, 'b', 22, 1, 7);");
    const auto store = database.open();
    std::string streaks;
    for (const std::uint32_t challenge : {13, 25, 26, 37, 61}) {
        for (const server::DailyStanding& line : store->dailyTable(challenge, 0, 5)) {
            streaks += line.name + std::to_string(line.streak) + " ";
        }
    }
    EXPECT_EQ(streaks, "a1 b1 a2 a2 a3 a1 ");
}

// A banned key: its submissions and attempts refused, its results off the
// all-time and the challenges' tables, the ban listed; others' stay.
TEST_F(DailyServer, ABannedKeyIsRefusedAndItsResultsLeaveTheTables)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Json master = challengeOf(today(client), 1, 2);
    const auto masterId = master["id"].get<std::uint32_t>();
    const PlayedGame annsGame = gameFor(master);
    const PlayedGame beasGame = gameFor(master, 11, annsGame.score);
    sendRankedTries(client, masterId, {{"Ann", KeyA, &annsGame}, {"Bea", KeyB, &beasGame}});
    ASSERT_EQ(submit(client, "Annie", KeyA, "", "", code(2, 50)).status, 200);

    const CommandRun banned = admin(database, {"ban", "key", KeyA});
    ASSERT_EQ(banned.status, 0) << banned.output;
    EXPECT_EQ(admin(database, {"ban", "key", "not a key"}).status, 2);
    const CommandRun listed = admin(database, {"list", "bans"});
    EXPECT_NE(listed.output.find(" key " + *server::playerOfKey(KeyA) + "\n"), std::string::npos)
        << listed.output;

    const Answer refused = submit(client, "Ann", KeyA, "", "", code(2, 60));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body["reason"], "the contest's moderators do not take this submission");
    const Answer underNewName = submit(client, "Anew", KeyA, "", "", code(2, 70));
    EXPECT_EQ(underNewName.status, 422);
    const Answer noTry = attempt(client, KeyA, masterId);
    EXPECT_EQ(noTry.status, 403);
    EXPECT_EQ(noTry.body["reason"], "the contest's moderators do not take this player's attempts");
    EXPECT_EQ(attempt(client, KeyC, masterId).status, 200);

    const Json allTime = answerOf(client.Get("/api/tables?level=2&codes=1")).body;
    ASSERT_EQ(allTime["entries"].size(), 1U) << allTime;
    EXPECT_EQ(allTime["entries"][0]["name"], "Bea");
    const Json daily =
        answerOf(client.Get("/api/challenges/table?id=" + std::to_string(masterId))).body;
    ASSERT_EQ(daily["entries"].size(), 1U) << daily;
    EXPECT_EQ(daily["entries"][0]["name"], "Bea");
    EXPECT_EQ(daily["entries"][0]["rank"], 1);
    EXPECT_EQ(daily["pages"], 1);
}

// A daily result hidden or deleted by the moderators leaves its challenge's
// table as it leaves the all-time one.
TEST_F(DailyServer, AWithdrawnDailyResultLeavesItsChallengesTable)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Json master = challengeOf(today(client), 1, 2);
    const auto masterId = master["id"].get<std::uint32_t>();
    const PlayedGame annsGame = gameFor(master);
    const PlayedGame beasGame = gameFor(master, 11, annsGame.score);
    const PlayedGame cysGame = gameFor(master, 23);
    sendRankedTries(client, masterId,
                    {{"Ann", KeyA, &annsGame}, {"Bea", KeyB, &beasGame}, {"Cy", KeyC, &cysGame}});

    // The list's latest first: Cy's, Bea's, Ann's.
    std::istringstream listed(admin(database, {"list"}).output);
    std::string cy, bea;
    listed >> cy;
    listed.ignore(1000, '\n');
    listed >> bea;
    ASSERT_EQ(admin(database, {"hide", bea}).status, 0);
    ASSERT_EQ(admin(database, {"delete", cy}).status, 0);
    const Json daily =
        answerOf(client.Get("/api/challenges/table?id=" + std::to_string(masterId))).body;
    ASSERT_EQ(daily["entries"].size(), 1U) << daily;
    EXPECT_EQ(daily["entries"][0]["name"], "Ann");
}

// The mixed-level replay, the one that plays on after its end and a code
// with bytes after it: refused, and nothing is recorded.
TEST_F(DailyServer, ForgedReplaysAndCodesAreRefusedAndRecordNothing)
{
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const PlayedGame game = playToTheEnd(5, 1);
    Replay mixed = game.replay;
    mixed.segments[0].moves.resize(mixed.segments[0].moves.size() / 2);
    ReplaySegment resumed;
    resumed.kind = ReplaySegment::Resumed;
    resumed.gameType = 1;
    resumed.level = 2;
    mixed.segments.push_back(resumed);
    Replay playsOn = game.replay;
    resumed.level = 1;
    playsOn.segments.push_back(resumed);
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string code;
        std::string replay;
        const char* reason;
    };
    const Case cases[] = {
        {"mixed levels", "", fileOf(mixed),
         "the replay cannot be played: segment 2 changes the level"},
        {"after its end", "", fileOf(playsOn),
         "the replay cannot be played: segment 2 resumes the game after its end"},
        {"bytes after the code", game.code + nul + "a", "",
         "the code is not twelve hexadecimal digits"},
        {"bytes after the code, with its replay", game.code + nul + "b", game.bytes,
         "the code is not twelve hexadecimal digits"},
    };
    for (const Case& each : cases) {
        const Answer answer = submit(client, "Ann", KeyA, "", each.replay, each.code);
        EXPECT_EQ(answer.status, 422) << each.what << answer.body;
        EXPECT_EQ(answer.body.value("reason", "").rfind(each.reason, 0), 0U)
            << each.what << answer.body;
    }
    for (const char* level : {"0", "1", "2"}) {
        EXPECT_EQ(answerOf(client.Get(std::string("/api/tables?codes=1&level=") + level))
                      .body["entries"]
                      .size(),
                  0U);
    }
}

// The server's own failure is not the player's: a verification it cannot
// finish is answered 503 with Retry-After and records nothing, the game
// free to be sent again.
TEST_F(DailyServer, AStalledVerifierIsRetriedThenAnswered503RecordingNothing)
{
    const PlayedGame game = playToTheEnd(5, 1);
    {
        ServerProcess stalled(database, options({"--verify-limit", "0"}));
        ASSERT_TRUE(stalled.running());
        auto client = stalled.client();
        const Answer answer = submit(client, "Ann", KeyA, "", game.bytes, game.code);
        EXPECT_EQ(answer.status, 503) << answer.body;
        EXPECT_EQ(answer.retryAfter, "60");
        EXPECT_EQ(answerOf(client.Get("/api/tables?codes=1&level=1")).body["entries"].size(), 0U);
        EXPECT_EQ(stalled.terminate(), 0);
    }
    ServerProcess server(database, options());
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Answer answer = submit(client, "Ann", KeyA, "", game.bytes, game.code);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body["mark"], "replayed");
}

}  // namespace
}  // namespace contest_test
