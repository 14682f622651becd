// The contest server end to end over HTTP: the real program on SQLite, and
// on the test command's PostgreSQL when ORBSHIFT_TEST_POSTGRES_FILE is set.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "codings/base64.h"
#include "server/json.h"
#include "server/text.h"
#include "store/contest_code.h"
#include "tests/server/admin_tool.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

// The keys keep the order they are added in. An empty replay leaves its key out, which makes a
// code-only submission; otherwise the raw bytes go as Base64, since JSON text cannot carry them.
std::string submissionJson(const std::string& name, const std::string& contestCode,
                           const std::string& replay = "")
{
    nlohmann::ordered_json submission = {{"name", name}, {"code", contestCode}};
    if (!replay.empty()) {
        submission["replay"] = codings::encodeBase64(replay);
    }
    return submission.dump();
}

// Status 0 with an empty body stands for no HTTP answer at all, as when the server is gone.
struct Answer {
    int status = 0;
    std::string body;
};

// Does not fail the test when no answer comes: acceptedUntil ends servers under its clients and
// has to tell a lost connection, status 0, from a refusal.
Answer post(httplib::Client& client, const std::string& name, const std::string& contestCode,
            const std::string& replay = "")
{
    const auto result = client.Post("/api/submissions", submissionJson(name, contestCode, replay),
                                    "application/json");
    if (!result) {
        return {};
    }
    return {result->status, result->body};
}

// Fails the test when no answer comes, but goes on with an empty string. The status is not looked
// at, so an error page's body is returned like any other.
std::string get(httplib::Client& client, const std::string& path)
{
    const auto result = client.Get(path);
    EXPECT_TRUE(result) << path;
    return result ? result->body : "";
}

// A test may start several servers one after another on this database, which is how the restart
// tests find the earlier results again. It is destroyed after the servers, which are locals of the
// test bodies.
class ContestServer : public ::testing::Test {
protected:
    TestDatabase database;
};

TEST_F(ContestServer, RanksAcceptedResultsInTheirLevelsTable)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // The whole body is compared, so the order of the fields and the newline at the end are part
    // of what is tested.
    EXPECT_EQ(
        post(client, "Ann", code(1, 500)).body,
        "{\"accepted\":true,\"level\":\"Expert\",\"score\":500,\"rank\":1,\"verified\":false,\"mark\":\"code only\"}\n");
    EXPECT_EQ(
        post(client, "Bob", code(1, 900)).body,
        "{\"accepted\":true,\"level\":\"Expert\",\"score\":900,\"rank\":1,\"verified\":false,\"mark\":\"code only\"}\n");
    // An equal score ranks below the earlier one.
    EXPECT_EQ(
        post(client, "Cy", code(1, 500)).body,
        "{\"accepted\":true,\"level\":\"Expert\",\"score\":500,\"rank\":3,\"verified\":false,\"mark\":\"code only\"}\n");
    // This Novice entry must stay out of the Expert table read next, which shows that each level
    // is ranked for itself.
    EXPECT_EQ(post(client, "Dee", code(0, 10)).status, 200);

    const std::string table = get(client, "/api/tables?level=expert&codes=1");
    EXPECT_NE(table.find("\"level\":\"Expert\",\"page\":1,\"pages\":1,\"entries\":[{\"rank\":1,"
                         "\"name\":\"Bob\",\"score\":900"),
              std::string::npos)
        << table;
    EXPECT_LT(table.find("\"Ann\""), table.find("\"Cy\""));
    EXPECT_EQ(table.find("Dee"), std::string::npos);

    const std::string page = get(client, "/?codes=1");
    // Novice and Expert have entries by now, so the text for an empty table can come from Master
    // alone.
    for (const char* shown : {"<h2>Novice</h2>", "<h2>Expert</h2>", "<h2>Master</h2>",
                              "<td>Bob</td><td>900</td>", "code only", "No result yet."}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
    // Code-only results are hidden unless asked for.
    EXPECT_EQ(get(client, "/").find("<td>Bob</td>"), std::string::npos);
    EXPECT_NE(get(client, "/api/tables?level=expert").find("\"entries\":[]"), std::string::npos);
}

// The names of a level's table as the API gives them, in order.
std::vector<std::string> namesIn(const std::string& json)
{
    std::vector<std::string> names;
    const auto table = nlohmann::json::parse(json);
    for (const auto& line : table["entries"]) {
        names.push_back(line["name"]);
    }
    return names;
}

TEST_F(ContestServer, RanksAndPagesAgreeWithTheTablesOrderAcrossBuckets)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // Scores over several buckets of the kept counts, with ties within and
    // at their edges; each rank checked against the table held here.
    std::vector<std::pair<std::uint32_t, std::string>> model;  // by score, then arrival
    // Two pairs lie on either side of a multiple of 1024. The first twelve submissions go through
    // the six scores twice, so each of them is tied at least once.
    const std::uint32_t edges[] = {1023, 1024, 2047, 2048, 1, 5000};
    for (std::uint32_t i = 0; i < 47; ++i) {
        // The unsigned product wraps around, which is well defined, and the remainder scatters the
        // scores over 1 to 6000 in the same way on each run.
        const std::uint32_t score = i < 12 ? edges[i % 6] : 1 + (i * 2654435761U) % 6000;
        const std::string name = "p" + std::to_string(i);
        // The place is before the first strictly lower score, so a tie goes behind the earlier
        // ones. At i = 6 the model is 5000, 2048, 2047, 1024, 1023, 1: the second 1023 goes to
        // index 5 and must be answered with rank 6.
        const auto place = std::find_if(model.begin(), model.end(),
                                        [&](const auto& line) { return line.first < score; });
        const auto rank = static_cast<int>(place - model.begin()) + 1;
        model.insert(place, {score, name});
        const Answer answer = post(client, name, code(0, score));
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(nlohmann::json::parse(answer.body)["rank"], rank) << name << " " << score;
    }
    std::vector<std::string> expected;
    for (const auto& line : model) expected.push_back(line.second);

    // Page after page by the Next links, and each page by its number.
    std::vector<std::string> followed;
    std::string path = "/api/tables?level=0&codes=1";
    // 47 entries at 20 a page make three pages of 20, 20 and 7, whose first ranks are 1, 21 and
    // 41.
    for (int page = 1; page <= 3; ++page) {
        const auto json = nlohmann::json::parse(get(client, path));
        EXPECT_EQ(json["page"], page);
        EXPECT_EQ(json["pages"], 3);
        EXPECT_EQ(json["entries"][0]["rank"], 20 * (page - 1) + 1);
        const auto names = namesIn(json.dump());
        EXPECT_EQ(namesIn(get(client, "/api/tables?level=0&codes=1&page=" + std::to_string(page))), names);
        followed.insert(followed.end(), names.begin(), names.end());
        EXPECT_EQ(json.contains("next"), page < 3);
        // The last page has no next value; the default keeps this line from throwing there, and
        // the loop ends before the path is used.
        path = "/api/tables?level=0&codes=1&after=" + json.value("next", std::string());
    }
    EXPECT_EQ(followed, expected);

    // A Next link still starts after its line once better results came in.
    const std::string second = get(client, "/?level=0&codes=1");
    const std::size_t link = second.find("&amp;after=");
    ASSERT_NE(link, std::string::npos) << second;
    // The marker "&amp;after=" is 11 characters long, so the value starts 11 past its position and
    // runs up to the next ampersand.
    const std::string after = second.substr(link + 11, second.find('&', link + 11) - link - 11);
    // 9000 is above all scores in the model, so each line moves down by one. The link still starts
    // at the entry that was 21st, expected[20], which now has rank 22.
    EXPECT_EQ(post(client, "top", code(0, 9000)).status, 200);
    const auto json =
        nlohmann::json::parse(get(client, "/api/tables?level=0&codes=1&after=" + after));
    EXPECT_EQ(json["entries"][0]["name"], expected[20]);
    EXPECT_EQ(json["entries"][0]["rank"], 22);
    // A place that is not one is the first page.
    EXPECT_EQ(namesIn(get(client, "/api/tables?level=0&codes=1&after=x.1"))[0], "top");
}

// The lines of a level's table, "name score", walked by the Next links.
std::vector<std::string> linesFollowed(httplib::Client& client, int level)
{
    std::vector<std::string> lines;
    std::string path = "/api/tables?level=" + std::to_string(level) + "&codes=1";
    // The bound of 10 pages ends the walk even if the links went in a circle. On the way each rank
    // must be one more than the lines read so far, so a gap or a repeat between pages shows up.
    for (int page = 1; page <= 10; ++page) {
        const auto json = nlohmann::json::parse(get(client, path));
        for (const auto& line : json["entries"]) {
            EXPECT_EQ(line["rank"], lines.size() + 1) << line;
            lines.push_back(line["name"].get<std::string>() + " " +
                            std::to_string(line["score"].get<int>()));
        }
        if (!json.contains("next")) {
            // The page without a next link must also be the last by the table's own count of
            // pages.
            EXPECT_EQ(json["pages"], page);
            break;
        }
        path = "/api/tables?level=" + std::to_string(level) +
               "&codes=1&after=" + json["next"].get<std::string>();
    }
    return lines;
}

int rankOf(const Answer& answer)
{
    // A failed submission gives 0, which is no rank since ranks start at 1, and the body is then
    // not parsed for a field it may lack.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? nlohmann::json::parse(answer.body)["rank"].get<int>() : 0;
}

// Many submissions at once into one bucket of the kept counts (on
// PostgreSQL, counted in shards), then the table page after page.
TEST_F(ContestServer, SubmissionsAtOnceIntoOneBucketRankAndPageAsOne)
{
    ServerProcess server(database, {"--per-address", "0"});
    ASSERT_TRUE(server.running());
    // The 96 submissions have the scores 1000 down to 905, all different, so the final order is
    // known however the senders' requests interleave.
    constexpr int Senders = 8, Each = 12;
    std::vector<std::thread> senders;
    for (int s = 0; s < Senders; ++s) {
        senders.emplace_back([&, s] {
            auto client = server.client();
            for (int i = 0; i < Each; ++i) {
                const int n = s * Each + i;
                EXPECT_EQ(post(client, "c" + std::to_string(n), code(2, 1000 - n)).status, 200);
            }
        });
    }
    for (auto& sender : senders) sender.join();
    auto client = server.client();
    const std::vector<std::string> lines = linesFollowed(client, 2);
    // An assertion that stops the test, because the loop below indexes lines up to this size.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Senders * Each));
    for (int n = 0; n < Senders * Each; ++n) {
        EXPECT_EQ(lines[n], "c" + std::to_string(n) + " " + std::to_string(1000 - n));
    }
    // Page 4 starts at rank 61, which is index 60 counted from 0.
    const auto json = nlohmann::json::parse(get(client, "/api/tables?level=2&codes=1&page=4"));
    EXPECT_EQ(json["entries"][0]["name"], "c60");
    // Below c50, of the same score and earlier.
    EXPECT_EQ(rankOf(post(client, "late", code(2, 950))), 52);
}

TEST_F(ContestServer, EachNameStandsOnceAtItsBest)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    ASSERT_EQ(rankOf(post(client, "Ann", code(1, 500))), 1);
    ASSERT_EQ(rankOf(post(client, "Bob", code(1, 400))), 2);
    ASSERT_EQ(rankOf(post(client, "Cy", code(1, 300))), 3);
    // A worse result is kept below the name's line: the answer gives the
    // line's rank, and no one else moves.
    EXPECT_EQ(rankOf(post(client, "Ann", code(1, 450))), 1);
    EXPECT_EQ(rankOf(post(client, "Bob", code(1, 100))), 2);
    // Ann stands at 500 and Bob at 400, so Dee is third. Had Ann's extra 450 been counted as a
    // line, the answer would be 4.
    EXPECT_EQ(rankOf(post(client, "Dee", code(1, 350))), 3);
    EXPECT_EQ(linesFollowed(client, 1),
              (std::vector<std::string>{"Ann 500", "Bob 400", "Dee 350", "Cy 300"}));
    // A better one takes the line's place.
    EXPECT_EQ(rankOf(post(client, "Cy", code(1, 600))), 1);
    EXPECT_EQ(linesFollowed(client, 1),
              (std::vector<std::string>{"Cy 600", "Ann 500", "Bob 400", "Dee 350"}));

    // Withdrawn, a name's line gives way to its next best.
    const CommandRun listed = admin(database, {"list"});
    // The result that was beaten stays in the database with the mark superseded, which is what
    // lets it come back below.
    EXPECT_NE(listed.output.find(" 300 Cy unverified,superseded "), std::string::npos)
        << listed.output;
    // The list begins with the latest submission, Cy's 600, so the first word of the output is its
    // id.
    EXPECT_EQ(admin(database, {"hide", listed.output.substr(0, listed.output.find(' '))}).status,
              0);
    EXPECT_EQ(linesFollowed(client, 1),
              (std::vector<std::string>{"Ann 500", "Bob 400", "Dee 350", "Cy 300"}));

    // Over several buckets and pages: each name's second result, better
    // or worse, leaves one line a name and the pages walk each once.
    struct Line {
        std::uint32_t score = 0;
        int arrival = 0;
        std::string name;
    };
    // Holds what the table should show for each name: its best score, and the number of the
    // submission that brought it. These results go to Novice, so the Expert lines above do not mix
    // in.
    std::vector<Line> best(30);
    int arrivals = 0;
    for (std::uint32_t round = 0; round < 2; ++round) {
        for (std::uint32_t i = 0; i < 30; ++i) {
            Line& line = best[i];
            line.name = "p" + std::to_string(i);
            // The first round gives at least 2. In the second, odd names gain 1500 and even ones
            // lose 1: adding -1U wraps around to one less, so a score of 2 becomes 1 and stays a
            // score above zero.
            const std::uint32_t score =
                round == 0 ? 2 + (i * 2654435761U) % 6000 : line.score + (i % 2 ? 1500 : -1U);
            ASSERT_EQ(post(client, line.name, code(0, score)).status, 200) << line.name;
            ++arrivals;
            // A worse second result changes neither score nor arrival. The score starts at 0, so
            // the first round is taken for all names.
            if (score > line.score) {
                line.score = score;
                line.arrival = arrivals;
            }
        }
    }
    // Among equal scores the one whose best result came first stands higher. Arrival numbers are
    // all different, so the order leaves nothing open.
    std::sort(best.begin(), best.end(), [](const Line& a, const Line& b) {
        return a.score != b.score ? a.score > b.score : a.arrival < b.arrival;
    });
    std::vector<std::string> expected;
    for (const Line& line : best) expected.push_back(line.name + " " + std::to_string(line.score));
    EXPECT_EQ(linesFollowed(client, 0), expected);
}

TEST_F(ContestServer, TheFormAcceptsMultipartAndUrlEncodedSubmissions)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const std::string form = get(client, "/contest");
    EXPECT_NE(form.find("enctype=\"multipart/form-data\""), std::string::npos);
    EXPECT_NE(form.find("name=\"replay\" type=\"file\""), std::string::npos);

    // The four values are the field's name, its content, a file name and a content type. With the
    // last two empty it is a plain field, not a file.
    const httplib::MultipartFormDataItems items = {{"name", "Ann", "", ""},
                                                   {"code", code(2, 4321), "", ""}};
    const auto multipart = client.Post("/contest", items);
    ASSERT_TRUE(multipart);
    EXPECT_EQ(multipart->status, 200);
    EXPECT_NE(multipart->body.find("Accepted: Master, score 4321, rank 1, not verified"),
              std::string::npos)
        << multipart->body;

    // In a URL-encoded body a plus sign means a space, so the name stored and shown is "Bo b".
    const auto encoded = client.Post("/contest", "name=Bo+b&code=" + code(2, 5000),
                                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(encoded);
    EXPECT_NE(encoded->body.find("Accepted: Master, score 5000, rank 1"), std::string::npos);
    EXPECT_NE(get(client, "/?level=2&codes=1").find("<td>Bo b</td>"), std::string::npos);

    // The code has the right form of twelve hexadecimal digits, so the refusal comes from the
    // check byte. The apostrophe of the reason appears escaped in the page.
    const auto refused =
        client.Post("/contest", "name=Cy&code=0123456789AB", "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_NE(refused->body.find("Not accepted: the code&#39;s check byte does not match."),
              std::string::npos);
}

TEST_F(ContestServer, RefusesWhatTheRulesDoNotAllowWithTheReason)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const std::string valid = code(0, 1234);
    std::string badCheck = valid;
    // Replaces the last of the twelve digits by one that surely differs: 0 becomes 1, and anything
    // else becomes 0.
    badCheck[11] = badCheck[11] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string name;
        std::string code;
        int status;
        const char* reason;
    };
    // Apart from the first three cases the code is valid, so those refusals come from the name.
    // What the rules refuse gets 422; a body of the wrong shape, further down, gets 400.
    const Case cases[] = {
        {"bad check byte", "Ann", badCheck, 422, "check byte does not match"},
        {"not a code", "Ann", "12345", 422, "not twelve hexadecimal digits"},
        {"empty table's code", "Ann", contest::EmptyCode, 422, "empty table"},
        {"name too long", "Thirteen char", valid, 422, "longer than 12 characters"},
        {"empty name", "", valid, 422, "the name is empty"},
        {"name past U+00FF", "Ann\u2603", valid, 422, "does not take"},
        {"control in name", "Ann\n", valid, 422, "does not take"},
    };
    for (const Case& each : cases) {
        const Answer answer = post(client, each.name, each.code);
        EXPECT_EQ(answer.status, each.status) << each.what;
        EXPECT_NE(answer.body.find("\"accepted\":false"), std::string::npos) << each.what;
        EXPECT_NE(answer.body.find(each.reason), std::string::npos) << each.what << answer.body;
    }
    // Twelve characters of Latin-1 are a name the dialog can hold.
    EXPECT_EQ(post(client, "\u00C5sa \u00DF\u00FF12345", valid).status, 200);

    const auto notJson = client.Post("/api/submissions", "{\"name\":1}", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
    EXPECT_EQ(get(client, "/api/tables?level=0").find("Ann"), std::string::npos);
}

// Games played to their end at Expert and at Master, made once a process.
const PlayedGame& expertGame()
{
    static const PlayedGame game = playToTheEnd(5, 1);
    return game;
}

const PlayedGame& masterGame()
{
    static const PlayedGame game = playToTheEnd(5, 2);
    return game;
}

const PlayedGame& otherMasterGame()
{
    // Another seed than masterGame at the same level, so that two replays can compete in one
    // table.
    static const PlayedGame game = playToTheEnd(8, 2);
    return game;
}

TEST_F(ContestServer, AReplayThatProvesItsCodeIsVerifiedAndRanksFirst)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // Two games, the better one Ann's.
    const bool firstBetter = masterGame().score > otherMasterGame().score;
    const PlayedGame& game = firstBetter ? masterGame() : otherMasterGame();
    const PlayedGame& second = firstBetter ? otherMasterGame() : masterGame();
    ASSERT_NE(second.score, game.score);
    // Claims 1000 more than the best replay, yet ends at rank 3: entries proved by a replay come
    // before those with a code alone.
    EXPECT_EQ(post(client, "Boaster", code(2, game.score + 1000)).status, 200);
    EXPECT_EQ(post(client, "Ann", game.code, game.bytes).body,
              "{\"accepted\":true,\"level\":\"Master\",\"score\":" + std::to_string(game.score) +
                  ",\"rank\":1,\"verified\":true,\"mark\":\"replayed\"}\n");
    // Without its replay first, then with it: one entry, verified.
    EXPECT_EQ(post(client, "Bob", second.code).status, 200);
    // The form carries the replay's raw bytes as a file, without the Base64 the JSON needs. The
    // same name and code with a replay added is not a duplicate: it turns Bob's entry into a
    // verified one. Sent once more it is, with 409.
    const httplib::MultipartFormDataItems items = {{"name", "Bob", "", ""},
                                                   {"code", second.code, "", ""},
                                                   {"replay", second.bytes, "bob.orbr", ""}};
    const auto form = client.Post("/contest", items);
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find("Accepted: Master, score " + std::to_string(second.score) +
                              ", rank 2, verified by its replay. Checked: replayed."),
              std::string::npos)
        << form->body;
    EXPECT_EQ(post(client, "Bob", second.code, second.bytes).status, 409);

    const std::string table = get(client, "/api/tables?level=2&codes=1");
    EXPECT_NE(table.find("{\"rank\":1,\"name\":\"Ann\""), std::string::npos) << table;
    EXPECT_NE(table.find("{\"rank\":2,\"name\":\"Bob\""), std::string::npos) << table;
    EXPECT_NE(table.find("{\"rank\":3,\"name\":\"Boaster\""), std::string::npos) << table;
    // Four submissions were accepted but three lines may appear, since two of them were Bob's same
    // result.
    EXPECT_EQ(table.find("\"rank\":4"), std::string::npos) << table;
    EXPECT_NE(get(client, "/?level=2&codes=1")
                  .find("<tr class=\"unverified\"><td>3</td><td>Boaster</td>"),
              std::string::npos);
    // A code-only result, however high, never ranks above a replayed one.
    EXPECT_EQ(get(client, "/api/tables?level=2").find("Boaster"), std::string::npos);
}

TEST_F(ContestServer, AReplayThatDisagreesIsRefusedWithTheReason)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const PlayedGame& game = masterGame();
    const std::string score = std::to_string(game.score);

    Replay edited = game.replay;
    // The middle move goes to the next launcher, 43 wrapping to 0. fileOf makes a matching
    // checksum for the edited replay, so the refusal has to come from playing it. What goes wrong
    // then depends on the game, so the case checks just the start of the reason.
    BYTE& move = edited.segments[0].moves[edited.segments[0].moves.size() / 2];
    move = static_cast<BYTE>((move + 1) % 44);
    Replay unfinished = game.replay;
    // Without its last move the game has not reached its end, though the file itself is well
    // formed.
    unfinished.segments[0].moves.pop_back();
    std::string damaged = game.bytes;
    // Flips one bit of the finished file and leaves the checksum as it was, unlike the two replays
    // before, which are encoded anew.
    damaged[damaged.size() - 6] ^= 1;
    struct Case {
        const char* what;
        std::string code;
        std::string replay;
        std::string reason;
    };
    const Case cases[] = {
        {"edited move", game.code, fileOf(edited), "the replay "},
        {"another level", expertGame().code, game.bytes,
         "the replay is of level Master, the code of level Expert"},
        {"another score", code(2, game.score + 10), game.bytes,
         "the replay scores " + score + ", the code " + std::to_string(game.score + 10)},
        {"unfinished", game.code, fileOf(unfinished), "the replay"},
        {"damaged", game.code, damaged, "the replay cannot be played: wrong checksum"},
        {"not a replay", game.code, "hello", "the replay cannot be played: "},
    };
    for (const Case& each : cases) {
        const Answer answer = post(client, "Ann", each.code, each.replay);
        EXPECT_EQ(answer.status, 422) << each.what << answer.body;
        // The reason must begin with the given text, because the match includes the key and the
        // opening quote.
        EXPECT_NE(answer.body.find("\"reason\":\"" + each.reason), std::string::npos)
            << each.what << answer.body;
    }
    // Written by hand because submissionJson would encode the replay properly. An asterisk is not
    // in the Base64 alphabet, and this counts as a malformed request, 400, not as a refused
    // result.
    const auto notBase64 = client.Post(
        "/api/submissions", "{\"name\":\"Ann\",\"code\":\"" + game.code + "\",\"replay\":\"*\"}",
        "application/json");
    ASSERT_TRUE(notBase64);
    EXPECT_EQ(notBase64->status, 400);
    EXPECT_EQ(get(client, "/api/tables?level=2").find("Ann"), std::string::npos);
}

// What must be unique is the name together with the code: Ann's second try gets 409, while Bob may
// send the same code and ranks behind her.
TEST_F(ContestServer, TheSameCodeUnderTheSameNameCountsOnce)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const std::string once = code(1, 777);
    EXPECT_EQ(post(client, "Ann", once).status, 200);
    const Answer again = post(client, "Ann", once);
    EXPECT_EQ(again.status, 409);
    EXPECT_NE(again.body.find("already submitted"), std::string::npos);
    // Lower case is the same code.
    std::string lower = once;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(post(client, "Ann", lower).status, 409);
    EXPECT_EQ(post(client, "Bob", once).status, 200);
    const std::string table = get(client, "/api/tables?level=1&codes=1");
    EXPECT_NE(table.find("\"rank\":2,\"name\":\"Bob\""), std::string::npos) << table;
    EXPECT_EQ(table.find("\"rank\":3"), std::string::npos) << table;
}

TEST_F(ContestServer, NamesMadeOfSqlAndHtmlAreKeptAndShownAsText)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // The three names have at most 10 characters, none outside ASCII, so they pass the name rules
    // and reach the database and the pages.
    const std::string sql = "x';DROP--";
    const std::string sqlTable = "a\" OR 1=1";
    const std::string html = "<b>hi</b>&";
    for (const std::string& name : {sql, sqlTable, html}) {
        EXPECT_EQ(post(client, name, code(0, 100)).status, 200) << name;
    }
    const std::string json = get(client, "/api/tables?level=0&codes=1");
    EXPECT_NE(json.find("\"x';DROP--\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"a\\\" OR 1=1\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"\\u003cb\\u003ehi\\u003c/b\\u003e\\u0026\""), std::string::npos) << json;
    const std::string page = get(client, "/?codes=1");
    EXPECT_NE(page.find("<td>&lt;b&gt;hi&lt;/b&gt;&amp;</td>"), std::string::npos);
    EXPECT_EQ(page.find("<b>hi</b>"), std::string::npos);
    EXPECT_NE(page.find("<td>a&quot; OR 1=1</td>"), std::string::npos);
    // The table survived: a new entry goes in after them.
    EXPECT_NE(post(client, "Ann", code(0, 50)).body.find("\"rank\":4"), std::string::npos);
}

TEST_F(ContestServer, BodiesOver64KbAreRefused)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // 70 KB is over the limit even as the form's raw bytes; as Base64 in JSON it grows by a third.
    // The small submission at the end shows that the server still takes others.
    const std::string replay(70 * 1024, 'r');
    const auto api = client.Post("/api/submissions", submissionJson("Ann", code(0, 9), replay),
                                 "application/json");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 413);
    const httplib::MultipartFormDataItems items = {
        {"name", "Ann", "", ""}, {"code", code(0, 9), "", ""}, {"replay", replay, "r.bin", ""}};
    const auto form = client.Post("/contest", items);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 413);
    EXPECT_EQ(post(client, "Ann", code(0, 9)).status, 200);
}

TEST_F(ContestServer, TenSubmissionsAMinuteAnAddressThen429)
{
    ServerProcess server(database, {"--rate-limit", "10"});
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // These ten use up the minute's allowance. The loop checks just that none of them is limited.
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_NE(post(client, "Ann", code(0, 100 + i)).status, 429) << i;
    }
    const auto limited =
        client.Post("/api/submissions", submissionJson("Ann", code(0, 99)), "application/json");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("Retry-After"), "60");
    // The form and the API draw on the same allowance, so changing from one to the other does not
    // help.
    const auto form = client.Post("/contest", "name=Ann&code=" + code(0, 98),
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 429);
    // Reading the tables has a limit of its own.
    EXPECT_EQ(client.Get("/api/tables?level=0")->status, 200);
    // A header the client wrote itself changes nothing without --behind-proxy.
    const auto claimed = client.Post("/api/submissions", {{"X-Forwarded-For", "10.0.0.9"}},
                                     submissionJson("Ann", code(0, 97)), "application/json");
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->status, 429);
}

TEST_F(ContestServer, BehindAProxyEachForwardedAddressHasItsOwnLimit)
{
    ServerProcess server(database, {"--rate-limit", "2", "--behind-proxy"});
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // Each call passes another score, so no request is refused as a duplicate and the status shows
    // the limit alone.
    const auto from = [&](const char* forwarded, std::uint32_t score) {
        const auto result = client.Post("/api/submissions", {{"X-Forwarded-For", forwarded}},
                                        submissionJson("Ann", code(0, score)), "application/json");
        return result ? result->status : 0;
    };
    EXPECT_EQ(from("10.0.0.1", 1), 200);
    EXPECT_EQ(from("10.0.0.1", 2), 200);
    EXPECT_EQ(from("10.0.0.1", 3), 429);
    // What the client claimed before the proxy's own entry does not count.
    EXPECT_EQ(from("10.0.0.2, 10.0.0.1", 4), 429);
    EXPECT_EQ(from("10.0.0.1, 10.0.0.2", 5), 200);
    // An IPv6 host is given a whole /64: its addresses share one limit.
    EXPECT_EQ(from("2001:db8:0:7::1", 6), 200);
    EXPECT_EQ(from("2001:db8:0:7::2", 7), 200);
    // Differs from the two before in the lower 64 bits only, so it is the third request of the
    // same /64. The address after it differs in the fourth group and starts a new count.
    EXPECT_EQ(from("2001:db8:0:7:ffff::3", 8), 429);
    EXPECT_EQ(from("2001:db8:0:8::1", 9), 200);
}

TEST_F(ContestServer, ReadsAreLimitedByAddressButTheStyleSheet)
{
    ServerProcess server(database, {"--read-rate-limit", "3"});
    ASSERT_TRUE(server.running());
    auto client = server.client();
    // Three different pages use up one shared allowance of three, so the fourth read is refused
    // whatever its path.
    for (const char* path : {"/", "/api/tables?level=0", "/contest"}) {
        EXPECT_EQ(client.Get(path)->status, 200) << path;
    }
    const auto limited = client.Get("/api/tables?level=1");
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->get_header_value("Retry-After"), "10");
    EXPECT_EQ(client.Get("/")->status, 429);
    EXPECT_EQ(client.Get("/style.css")->status, 200);
    // Submissions are counted apart from reads, so this one passes although the address can read
    // no more pages.
    EXPECT_EQ(post(client, "Ann", code(0, 5)).status, 200);
}

// A server allowed one core (an affinity, a container's share) starts one
// replay worker, not one for each of the machine's cores.
TEST_F(ContestServer, StartsAReplayWorkerForEachCoreItMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first core this thread may use. Core 0 may be outside the set, in a container for
    // example, and then could not be chosen.
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &all)) {
            CPU_SET(core, &one);
            break;
        }
    }
    // The server process inherits the affinity of the thread that starts it, so it is narrowed
    // before the start. It is widened again before the assertion that could leave the test, or
    // later tests of this process would stay on one core.
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    ServerProcess server(database);
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    ASSERT_TRUE(server.running());
    std::vector<pid_t> children;
    // Linux lists children under the thread that created them, so all of the server's threads are
    // read and their lists put together.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(server.pid()) + "/task")) {
        std::ifstream listed(task.path() / "children");
        for (pid_t child = 0; listed >> child;) children.push_back(child);
    }
    EXPECT_EQ(children.size(), 1U);
    auto client = server.client();
    EXPECT_EQ(client.Get("/health")->status, 200);
}

TEST_F(ContestServer, ARestartKeepsEveryResult)
{
    {
        ServerProcess server(database);
        ASSERT_TRUE(server.running());
        auto client = server.client();
        // P1 to P45 get 10 to 450 points, so the rank of a name is 46 less its number: P25 is
        // 21st, P5 is 41st and P1 last at 45.
        for (std::uint32_t i = 1; i <= 45; ++i) {
            ASSERT_EQ(post(client, "P" + std::to_string(i), code(0, i * 10)).status, 200);
        }
        // The first server has to end with exit status 0 before the second starts on the same
        // database at the end of this block.
        EXPECT_EQ(server.terminate(), 0);
    }
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    const std::string last = get(client, "/api/tables?level=0&page=3&codes=1");
    EXPECT_NE(last.find("\"page\":3,\"pages\":3"), std::string::npos) << last;
    EXPECT_NE(last.find("{\"rank\":41,\"name\":\"P5\",\"score\":50"), std::string::npos) << last;
    EXPECT_NE(last.find("{\"rank\":45,\"name\":\"P1\",\"score\":10"), std::string::npos) << last;
    const std::string page = get(client, "/?level=0&page=2&codes=1");
    EXPECT_NE(page.find("page 2 of 3"), std::string::npos);
    EXPECT_NE(page.find("<td>21</td><td>P25</td>"), std::string::npos);
    // The check for duplicates works from what is stored, so it still knows a code sent before the
    // restart.
    EXPECT_EQ(post(client, "P1", code(0, 10)).status, 409);
}

TEST_F(ContestServer, AnswersUnknownPathsAndMethodsAndThePagesPreflight)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    EXPECT_EQ(client.Get("/nowhere")->status, 404);
    EXPECT_EQ(client.Get("/api/submissions")->status, 405);
    EXPECT_EQ(client.Delete("/")->status, 405);
    // The levels are 0 to 2, so 3 is a bad request and not an empty table.
    EXPECT_EQ(client.Get("/api/tables?level=3")->status, 400);
    const auto preflight = client.Options("/api/submissions");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    // A browser on another site sends the Idempotency-Key header only if the answer to its
    // preflight names it.
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"),
              "Content-Type, Idempotency-Key");
    EXPECT_NE(client.Get("/")->get_header_value("Content-Security-Policy"), "");
}

// The names (from `prefix`) of the submissions a burst from 8 clients had
// answered as accepted when `end` ended the server, 150 at least.
std::set<std::string> acceptedUntil(ServerProcess& server, const std::string& prefix,
                                    const std::function<void()>& end)
{
    std::set<std::string> accepted;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    clients.reserve(8);
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            auto client = server.client();
            for (std::uint32_t i = 0; !stop; ++i) {
                // Client number and counter make each name unique, so a name in the set stands for
                // exactly one submission.
                const std::string name = prefix + std::to_string(c) + "_" + std::to_string(i);
                const Answer answer = post(client, name, code(2, 1000 + i));
                if (answer.status == 200) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    // A name is noted once its 200 has arrived, so the set holds what the server
                    // has promised and not merely what was sent.
                    accepted.insert(name);
                } else if (answer.status != 0) {
                    ADD_FAILURE() << answer.status << " " << answer.body;
                    // A status other than 200 and 0 is a failure. Counting it also ends the wait
                    // below, which might otherwise not reach 150 names. Status 0 is expected once
                    // the server is gone, and the client just tries on until it is told to stop.
                    ++failed;
                    return;
                }
            }
        });
    }
    // The lock is held for the check alone and not during the sleep, so the clients can go on
    // adding names.
    while ([&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return accepted.size() < 150 && failed == 0;
    }()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The clients are told to stop after the server has ended, not before, so that requests are
    // under way at that moment. The set is read without the lock once all threads are joined.
    end();
    stop = true;
    for (auto& client : clients) client.join();
    return accepted;
}

// Every name in the Master table, page after page.
std::set<std::string> masterNames(httplib::Client& client)
{
    std::set<std::string> stored;
    for (int page = 1;; ++page) {
        const std::string json = get(client, "/api/tables?level=2&codes=1&page=" + std::to_string(page));
        for (std::size_t at = json.find("\"name\":\""); at != std::string::npos;
             at = json.find("\"name\":\"", at + 1)) {
            // The marker is 8 characters long with its quotes and colon, and the name runs to the
            // next quote. The burst's names have no quote or backslash, so nothing in them is
            // escaped.
            const std::size_t start = at + 8;
            stored.insert(json.substr(start, json.find('"', start) - start));
        }
        // Stops at the page whose number equals the table's count of pages; the limit of 1000 ends
        // the loop if that page does not come.
        if (json.find("\"pages\":" + std::to_string(page) + ",") != std::string::npos ||
            page > 1000) {
            return stored;
        }
    }
}

// The server killed, or ended by SIGTERM, in the middle of a burst: after a
// restart every submission answered as accepted is in the tables.
TEST_F(ContestServer, SigkillOrSigtermDuringABurstLosesNoAcceptedSubmission)
{
    for (const bool kill : {true, false}) {
        std::set<std::string> accepted;
        {
            // Eight clients at the cap of an address's connections would
            // race a closing connection's slot when they open the next.
            ServerProcess server(database, {"--per-address", "0"});
            ASSERT_TRUE(server.running());
            // Both rounds use one database, so the names of the second begin with another letter
            // and do not meet those of the first.
            accepted = acceptedUntil(server, kill ? "k" : "t", [&] {
                if (kill) {
                    server.kill();
                } else {
                    EXPECT_EQ(server.terminate(), 0);
                }
            });
        }
        ServerProcess server(database);
        ASSERT_TRUE(server.running());
        auto client = server.client();
        const std::set<std::string> stored = masterNames(client);
        // Checked in one direction: the table may hold more than was accepted, since a submission
        // can be stored and its answer lost when the server ends.
        for (const std::string& name : accepted) {
            EXPECT_EQ(stored.count(name), 1U)
                << name << " was accepted but is lost after " << (kill ? "SIGKILL" : "SIGTERM");
        }
        EXPECT_EQ(server.terminate(), 0);
    }
}

}  // namespace
}  // namespace contest_test
