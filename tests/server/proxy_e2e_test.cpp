// Several servers on one PostgreSQL behind a real load balancer (Debian's
// nginx), each with --behind-proxy: a submission counts once whichever
// server takes it, and every server shows the same tables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/json.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

int submit(httplib::Client& client, const std::string& name, const std::string& contestCode)
{
    const nlohmann::ordered_json body = {{"name", name}, {"code", contestCode}};
    const auto result = client.Post("/api/submissions", body.dump(), "application/json");
    return result ? result->status : 0;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

TEST(ContestBehindAProxy, ThreeServersOnOneDatabaseCountEachSubmissionOnceAndAgree)
{
    const TestDatabase database;
    if (!database.isPostgres()) {
        GTEST_SKIP() << "needs the test command's PostgreSQL (ORBSHIFT_TEST_POSTGRES_FILE)";
    }
    const std::vector<std::string> options = {"--behind-proxy"};
    ServerProcess first(database, options), second(database, options), third(database, options);
    ASSERT_TRUE(first.running() && second.running() && third.running());
    const NginxProxy proxy({&first, &second, &third});
    ASSERT_TRUE(proxy.running());

    // Four clients at once, each entry sent twice: the second is a duplicate
    // whichever server it reaches.
    std::atomic<int> accepted{0}, duplicates{0}, others{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            auto client = proxy.client();
            for (std::uint32_t i = 0; i < 15; ++i) {
                const std::string name = "p" + std::to_string(c) + "_" + std::to_string(i);
                const std::string entry = code(0, 100 + 37 * (c * 15 + i));
                for (int time = 0; time < 2; ++time) {
                    const int status = submit(client, name, entry);
                    (status == 200 ? accepted : status == 409 ? duplicates : others)++;
                }
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(accepted, 60);
    EXPECT_EQ(duplicates, 60);
    EXPECT_EQ(others, 0);

    // Every server took some, logged with the client's address, not the proxy's.
    std::size_t logged = 0;
    for (const ServerProcess* server : {&first, &second, &third}) {
        const std::size_t lines = count(server->output(), "\"outcome\":\"accepted\"");
        EXPECT_GT(lines, 0U);
        logged += lines;
        EXPECT_EQ(count(server->output(), "\"address\":\"127.0.0.1\""),
                  count(server->output(), "submission {"));
    }
    EXPECT_EQ(logged, 60U);

    auto viaProxy = proxy.client();
    for (const char* page : {"/api/tables?level=0", "/api/tables?level=0&page=3"}) {
        const std::string shown = viaProxy.Get(page)->body;
        EXPECT_NE(shown.find("\"pages\":3"), std::string::npos) << shown;
        for (const ServerProcess* server : {&first, &second, &third}) {
            EXPECT_EQ(server->client().Get(page)->body, shown) << page;
        }
    }
}

}  // namespace
}  // namespace contest_test
