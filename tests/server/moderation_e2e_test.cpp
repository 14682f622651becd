// Moderation and sight end to end: orbshift-contest-admin on the server's
// database, the line logged for each submission, /health and /metrics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "codings/base64.h"
#include "server/json.h"
#include "tests/server/admin_tool.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

// Gives the HTTP status, or 0 when no answer came, which equals none of the statuses the tests
// expect. The replay's raw bytes go as Base64, since a JSON string cannot hold arbitrary bytes; an
// empty replay leaves the key out.
int submit(httplib::Client& client, const std::string& name, const std::string& contestCode,
           const std::string& replay = "")
{
    nlohmann::ordered_json body = {{"name", name}, {"code", contestCode}};
    if (!replay.empty()) {
        body["replay"] = codings::encodeBase64(replay);
    }
    const auto result = client.Post("/api/submissions", body.dump(), "application/json");
    return result ? result->status : 0;
}

// The id the admin tool lists a name's latest submission under.
std::string idOf(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string id, time, level, score, shown;
        // Splitting at white space gives the name as the fifth word, so this finds names without a
        // space. The list has the latest first, so the first match is the name's latest
        // submission.
        words >> id >> time >> level >> score >> shown;
        if (shown == name) {
            return id;
        }
    }
    return "";
}

// Level 2 is Master. Without codes=1 the table would leave out Bob, Cy and Dee, who send a code
// and no replay.
std::vector<std::string> masterNames(httplib::Client& client)
{
    std::vector<std::string> names;
    const auto table = nlohmann::json::parse(client.Get("/api/tables?level=2&codes=1")->body);
    for (const auto& line : table["entries"]) names.push_back(line["name"]);
    return names;
}

// The database outlives the servers: they are locals of the test body, while the fixture goes
// after it. The admin tool is run on the same database as the server.
class ContestModeration : public ::testing::Test {
protected:
    TestDatabase database;
};

TEST_F(ContestModeration, HideDeleteBanAndExportAreSeenInTheTablesAndTheRefusals)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // Ann's result has a replay and the others do not, so she stands above them whatever score
    // this game reached.
    static const PlayedGame game = playToTheEnd(5, 2);
    ASSERT_EQ(submit(client, "Ann", game.code, game.bytes), 200);
    ASSERT_EQ(submit(client, "Bob", code(2, 700)), 200);
    ASSERT_EQ(submit(client, "Cy", code(2, 600)), 200);

    const CommandRun listed = admin(database, {"list"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    // The latest first.
    EXPECT_LT(listed.output.find(" Cy "), listed.output.find('\n')) << listed.output;
    EXPECT_NE(listed.output.find("Master " + std::to_string(game.score) +
                                 " Ann verified 127.0.0.1 replay"),
              std::string::npos)
        << listed.output;
    // The ids are read once, before anything is hidden or deleted, and serve for all later
    // commands on these two.
    const std::string ann = idOf(listed.output, "Ann");
    const std::string cy = idOf(listed.output, "Cy");

    // The replay exported is the one sent.
    const auto file = std::filesystem::temp_directory_path() /
                      ("orbshift-export-" + std::to_string(getpid()) + ".orbr");
    // The process id in the file's name keeps test processes running at once from writing over
    // each other's export.
    EXPECT_EQ(admin(database, {"export", ann, file.string()}).status, 0);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), game.bytes);
    std::filesystem::remove(file);
    // An id that is not there ends with status 1, while words the tool cannot use, as in the ban
    // of a colour below, end with 2.
    EXPECT_EQ(admin(database, {"export", "999999", file.string()}).status, 1);

    // Hidden: off the table, and its replay refused again under any name.
    EXPECT_EQ(admin(database, {"hide", ann}).status, 0);
    EXPECT_EQ(masterNames(client), (std::vector<std::string>{"Bob", "Cy"}));
    EXPECT_EQ(submit(client, "Ann", game.code, game.bytes), 422);
    EXPECT_EQ(submit(client, "Anna", game.code, game.bytes), 422);
    // Hiding takes the entry off the public table but not out of the tool's list, where the mark
    // is added after a comma.
    EXPECT_NE(admin(database, {"list"}).output.find("Ann verified,hidden"), std::string::npos);

    EXPECT_EQ(admin(database, {"delete", cy}).status, 0);
    EXPECT_EQ(masterNames(client), (std::vector<std::string>{"Bob"}));
    // The deleted name and code are refused with 422, neither taken again nor called a duplicate
    // with 409. A second delete of the same id finds nothing and ends with 1.
    EXPECT_EQ(submit(client, "Cy", code(2, 600)), 422);
    EXPECT_EQ(admin(database, {"delete", cy}).status, 1);

    EXPECT_EQ(submit(client, "Dee", code(2, 10)), 200);
    EXPECT_EQ(admin(database, {"ban", "name", "Bob"}).status, 0);
    EXPECT_EQ(submit(client, "Bob", code(2, 800)), 422);
    EXPECT_EQ(admin(database, {"ban", "address", "127.0.0.1"}).status, 0);
    EXPECT_EQ(submit(client, "Dee", code(2, 20)), 422);
    // A ban stops new submissions and leaves the old entries: Bob keeps his line from before the
    // ban, and so does Dee.
    EXPECT_EQ(masterNames(client), (std::vector<std::string>{"Bob", "Dee"}));
    EXPECT_EQ(admin(database, {"ban", "colour", "red"}).status, 2);

    const std::string log = server.output();
    EXPECT_NE(log.find("submission {\"time\":\""), std::string::npos) << log;
    // The code sent held Master and 20, yet the line has an empty level, score 0 and no verify
    // time: a banned sender's refusal is logged without the code's contents.
    EXPECT_NE(log.find("\"address\":\"127.0.0.1\",\"name\":\"Dee\",\"level\":\"\",\"score\":0,"
                       "\"outcome\":\"refused\",\"reason\":\"the contest's moderators do not "
                       "take this submission\",\"verify_ms\":0}"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"name\":\"Ann\",\"level\":\"Master\",\"score\":" +
                       std::to_string(game.score) + ",\"outcome\":\"accepted\""),
              std::string::npos)
        << log;
}

TEST_F(ContestModeration, HealthAndMetricsTellTheServersState)
{
    ServerProcess server(database, {"--access-log"});
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "{\"database\":\"ok\",\"workers\":\"ok\"}\n");
    static const PlayedGame game = playToTheEnd(5, 2);
    // One submission for each outcome counted below: accepted, the same again as a duplicate, and
    // a code that is refused.
    EXPECT_EQ(submit(client, "Ann", game.code, game.bytes), 200);
    EXPECT_EQ(submit(client, "Ann", game.code, game.bytes), 409);
    EXPECT_EQ(submit(client, "Bob", "0123456789AB"), 422);

    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    // Two verifications are counted for three submissions: both of Ann's carried a replay, the
    // duplicate too, and Bob's had none. The number of open connections is not fixed, so its line
    // is matched without a value.
    for (const char* line :
         {"orbshift_submissions_total{outcome=\"accepted\"} 1\n",
          "orbshift_submissions_total{outcome=\"duplicate\"} 1\n",
          "orbshift_submissions_total{outcome=\"refused\"} 1\n",
          "orbshift_verify_seconds_bucket{le=\"+Inf\"} 2\n", "orbshift_verify_seconds_count 2\n",
          "orbshift_database_errors_total 0\n", "orbshift_open_connections "}) {
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;
    }
    // Asked through a proxy for someone elsewhere, there is no such page.
    ServerProcess proxied(database, {"--behind-proxy"});
    // The second server runs on the same database with the first still up. The forwarded address
    // is not a local one, so the page is answered with 404 as if it did not exist.
    auto outside = proxied.client();
    EXPECT_EQ(outside.Get("/metrics", {{"X-Forwarded-For", "192.0.2.1"}})->status, 404);

    const std::string log = server.output();
    EXPECT_NE(log.find("request {\"time\":\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"address\":\"127.0.0.1\",\"method\":\"GET\",\"target\":\"/health\","
                       "\"status\":200"),
              std::string::npos)
        << log;
}

// What could only ban no one, or work on a database no server uses, is
// refused with its reason rather than done.
TEST_F(ContestModeration, TheAdminToolRefusesWhatWouldMeetNoOne)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* says;
    };
    // An IPv4 range is refused, a single IPv6 address is widened to its /64, and an IPv4 address
    // written as IPv6 is banned as plain IPv4. Names are measured in characters: the one with an
    // accented letter has 12 in 13 bytes and passes, while "Thirteen char" has 13.
    const Case cases[] = {
        {{"ban", "address", "not an address"},
         2,
         "orbshift-contest-admin: not an address: not an address\n"},
        {{"ban", "address", "203.0.113.0/24"},
         2,
         "orbshift-contest-admin: not an address: 203.0.113.0/24\n"},
        {{"ban", "address", "203.0.113.7/64"},
         2,
         "orbshift-contest-admin: not an address: 203.0.113.7/64\n"},
        {{"ban", "address", "2001:db8:0:7:0::/64"}, 0, "banned address 2001:db8:0:7::/64\n"},
        {{"ban", "address", "2001:db8:0:7::9"}, 0, "banned address 2001:db8:0:7::/64\n"},
        {{"ban", "address", "::ffff:192.0.2.5"}, 0, "banned address 192.0.2.5\n"},
        {{"ban", "name", "Thirteen char"},
         2,
         "orbshift-contest-admin: not a name: Thirteen char\n"},
        {{"ban", "name", ""}, 2, "orbshift-contest-admin: not a name: \n"},
        {{"ban", "name", "Tw\xC3\xA9lve chars"}, 0, "banned name Tw\xC3\xA9lve chars\n"},
        {{"--data"}, 2, "orbshift-contest-admin: --data needs a value\n"},
    };
    for (const Case& each : cases) {
        const CommandRun run = admin(database, each.words);
        EXPECT_EQ(run.status, each.status) << each.words.back() << run.output;
        // A search that may match at position 0 alone tests that the output begins with the text,
        // whatever follows it.
        EXPECT_EQ(run.output.rfind(each.says, 0), 0U) << each.words.back() << run.output;
    }

    // A folder without the server's database: refused, and none is made there.
    const auto folder =
        std::filesystem::temp_directory_path() / ("orbshift-admin-" + std::to_string(getpid()));
    const CommandRun elsewhere = runCommand(std::string(ORBSHIFT_CONTEST_ADMIN) + " --data '" +
                                            folder.string() + "' ban name Bob");
    EXPECT_EQ(elsewhere.status, 1) << elsewhere.output;
    EXPECT_NE(elsewhere.output.find("no contest database in " + folder.string()), std::string::npos)
        << elsewhere.output;
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A name may hold U+0080 to U+009F, which a terminal may take for controls:
// the list writes them escaped.
TEST_F(ContestModeration, TheListShowsANamesControlCharactersEscaped)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // The literal is split after \x9B because a hex escape takes all hex digits that follow, and
    // the 2 would become part of it. The accented letter at the end is no control and must come
    // out unchanged.
    ASSERT_EQ(submit(client,
                     "A\xC2\x9B"
                     "2J\xC2\x85\xC3\xA9",
                     code(2, 500)),
              200);
    const CommandRun listed = admin(database, {"list"});
    EXPECT_NE(listed.output.find(" A\\u009b2J\\u0085\xC3\xA9 unverified "), std::string::npos)
        << listed.output;
}

// A client's bytes that are not UTF-8, in a path or a form's name, are
// logged with a replacement character: the request is answered as any
// other, and the server goes on.
TEST_F(ContestModeration, LogLinesTakeBytesThatAreNotUtf8)
{
    ServerProcess server(database, {"--access-log"});
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // With its own encoding on, the client would send the two odd bytes percent-encoded, and the
    // server would not get them raw in the path.
    client.set_url_encode(false);
    const auto odd = client.Get("/\xff\xfe");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 404);
    // %FF decodes to a single byte that no UTF-8 text contains, so the name is refused before an
    // entry is made.
    const auto form = client.Post("/contest", "name=%FF&code=" + code(2, 500),
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 422);
    EXPECT_NE(form->body.find("the name is not UTF-8 text"), std::string::npos) << form->body;
    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    const std::string log = server.output();
    // Each bad byte gets its own replacement character, EF BF BD in UTF-8: two for the path and
    // one for the form's name.
    EXPECT_NE(log.find("\"target\":\"/\xEF\xBF\xBD\xEF\xBF\xBD\",\"status\":404"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("\"name\":\"\xEF\xBF\xBD\",\"level\":\"\",\"score\":0,\"outcome\":\"refused\","
                 "\"reason\":\"the name is not UTF-8 text\""),
        std::string::npos)
        << log;
}

}  // namespace
}  // namespace contest_test
