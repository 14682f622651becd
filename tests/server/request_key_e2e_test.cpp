// Submissions sent again with their Idempotency-Key, end to end over HTTP on
// SQLite and on the test command's PostgreSQL: each is recorded once and
// answered as its first was, while an answer that asks for the request
// again later is not kept.
#include <gtest/gtest.h>

#include "codings/base64.h"
#include "server/json.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

struct Answer {
    int status = 0;
    std::string body;
};

Answer post(httplib::Client& client, const std::string& key, const nlohmann::ordered_json& body)
{
    httplib::Headers headers;
    if (!key.empty()) {
        headers.emplace("Idempotency-Key", key);
    }
    const auto result = client.Post("/api/submissions", headers, body.dump(), "application/json");
    return result ? Answer{result->status, result->body} : Answer{};
}

int entries(httplib::Client& client, int level)
{
    const auto table = client.Get("/api/tables?level=" + std::to_string(level) + "&codes=1");
    return table ? static_cast<int>(nlohmann::json::parse(table->body)["entries"].size()) : -1;
}

class RequestKey : public ::testing::Test {
protected:
    TestDatabase database;
};

TEST_F(RequestKey, ASubmissionSentAgainIsAnsweredAsTheFirstAndStoredOnce)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const std::string key = "0123456789abcdef0123456789abcdef";
    const Answer first = post(client, key, {{"name", "Ann"}, {"code", code(1, 500)}});
    ASSERT_EQ(first.status, 200) << first.body;
    // Another body under the same key is not looked at: the first answer stands.
    for (const auto& again : {nlohmann::ordered_json{{"name", "Ann"}, {"code", code(1, 500)}},
                              nlohmann::ordered_json{{"name", "Bob"}, {"code", code(1, 900)}}}) {
        const Answer repeated = post(client, key, again);
        EXPECT_EQ(repeated.status, first.status);
        EXPECT_EQ(repeated.body, first.body);
    }
    EXPECT_EQ(entries(client, 1), 1);

    // A refusal is kept as well; without a key each request is judged anew.
    const Answer refused = post(client, "refused-request-1", {{"name", "Cy"}, {"code", "0123456789AB"}});
    EXPECT_EQ(refused.status, 422) << refused.body;
    EXPECT_EQ(post(client, "refused-request-1", {{"name", "Cy"}, {"code", code(1, 700)}}).body,
              refused.body);
    EXPECT_EQ(post(client, "", {{"name", "Cy"}, {"code", code(1, 700)}}).status, 200);
    EXPECT_EQ(entries(client, 1), 2);
}

TEST_F(RequestKey, AKeyThatIsNotOneIsRefused)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    for (const std::string& key : {std::string("short"), std::string(65, 'a'), std::string("with space here!!")}) {
        const Answer answer = post(client, key, {{"name", "Ann"}, {"code", code(1, 500)}});
        EXPECT_EQ(answer.status, 400) << key;
        EXPECT_NE(answer.body.find("Idempotency-Key"), std::string::npos) << answer.body;
    }
    EXPECT_EQ(entries(client, 1), 0);
}

TEST_F(RequestKey, AnAnswerOfTryAgainIsNotKeptSoTheSameKeyIsRecordedLater)
{
    const PlayedGame game = playToTheEnd(7, 0);
    const nlohmann::ordered_json body = {{"name", "Dee"}, {"code", game.code},
                                         {"replay", codings::encodeBase64(game.bytes)}};
    const std::string key = "queued-on-the-page-0001";
    {
        // No verification can finish in a millisecond: 503, nothing kept.
        ServerProcess stalled(database, {"--verify-limit", "1"});
        ASSERT_TRUE(stalled.running());
        auto client = stalled.client();
        EXPECT_EQ(post(client, key, body).status, 503);
        EXPECT_EQ(entries(client, 0), 0);
    }
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const Answer sent = post(client, key, body);
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(post(client, key, body).body, sent.body);
    EXPECT_EQ(entries(client, 0), 1);
}

// The answer is kept in the transaction that stores the entry: a server
// that stopped before it answered leaves the key answered all the same (a
// minute on, when a claim left unanswered is claimed again), with the rank
// the entry took. A refused entry keeps nothing: its key may be claimed again.
TEST_F(RequestKey, AStoredEntrysAnswerIsKeptWithItAndARefusedOnesIsNot)
{
    const auto store = database.open();
    const auto entry = [](const char* name, std::uint32_t score) {
        server::Entry made;
        made.name = name;
        made.code = code(1, score);
        made.level = 1;
        made.score = score;
        return made;
    };
    const auto answerOf = [](const server::StoreOutcome& outcome) {
        return std::make_pair(200, "rank " + std::to_string(outcome.rank));
    };
    ASSERT_TRUE(store->store(entry("Bo", 900), 100).stored);
    const std::string key = "kept-with-its-entry";
    ASSERT_TRUE(store->claimRequest(key, 100).claimed);
    ASSERT_TRUE(store->store(entry("Ann", 500), 100, {key, answerOf}).stored);
    const server::RequestClaim again = store->claimRequest(key, 200);
    EXPECT_FALSE(again.claimed);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.answer, "rank 2");

    const std::string refusedKey = "refused-not-kept";
    ASSERT_TRUE(store->claimRequest(refusedKey, 100).claimed);
    EXPECT_FALSE(store->store(entry("Ann", 500), 100, {refusedKey, answerOf}).stored);
    EXPECT_TRUE(store->claimRequest(refusedKey, 200).claimed);
}

}  // namespace
}  // namespace contest_test
