// orbshift-contest-submit against the real server: the best result of a
// level from a saved state, with the replay the store kept for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/api/registry.h"
#include "platform/device/registry/store_file.h"
#include "store/replay.h"
#include "store/saved_state.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace {

using contest_test::PlayedGame;

using Outcome = contest_test::CommandRun;

Outcome submitWith(const char* program, const std::string& arguments)
{
    return contest_test::runCommand(std::string(program) + " " + arguments);
}

Outcome submit(const std::string& arguments) { return submitWith(ORBSHIFT_CONTEST_SUBMIT, arguments); }

// An entry of a table: the name's bytes zero-filled to 16, the score.
std::array<BYTE, replay_format::EntrySize> entryBytes(const char* name, std::uint32_t score)
{
    std::array<BYTE, replay_format::EntrySize> entry{};
    std::memcpy(entry.data(), name, std::strlen(name));
    for (int k = 0; k < 4; ++k) entry[16 + k] = static_cast<BYTE>(score >> (8 * k));
    return entry;
}

// A saved state whose Master table holds `entry` first, at level Master,
// with the top-ten replay file `kept` for it.
void saveMasterResult(const std::string& folder,
                      const std::array<BYTE, replay_format::EntrySize>& entry,
                      const PlayedGame* kept,
                      const std::array<BYTE, replay_format::EntrySize>& keptFor)
{
    namespace registry = device::registry;
    registry::Value value{L"Screen", REG_BINARY, std::vector<BYTE>(record::Size, 0)};
    value.data[record::Level] = 2;
    std::copy(entry.begin(), entry.end(), value.data.begin() + record::Tables + 2 * 200);
    registry::Store store = registry::emptyStore();
    const registry::KeyId key = store.nextId++;
    store.keys[key] = {
        L"Media settings", registry::RootMachine, {{registry::foldCase(L"Screen"), value}}};
    store.children[{registry::RootMachine, registry::foldCase(L"Media settings")}] = key;
    ASSERT_EQ(registry::writeStoreFile(registry::storePath(folder), store),
              device::system::WriteResult::Written);
    if (kept == nullptr) {
        return;
    }
    replay_format::Kept what;
    what.kind = replay_format::Kept::TopTenEntry;
    what.level = 2;
    std::copy(keptFor.begin(), keptFor.end(), what.entry);
    const std::vector<BYTE> bytes = replay_format::encode(kept->replay, what);
    std::filesystem::create_directories(folder + "/replays");
    std::ofstream(folder + "/replays/2-0.orbr", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A folder of the test's own for the saved state.
struct Home {
    Home()
        : path(std::filesystem::temp_directory_path() /
               ("orbshift-submit-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~Home() { std::filesystem::remove_all(path); }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    std::string path;
};

class ContestSubmit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        // The player's key and the daily attempt, in the test's own folder.
        setenv("XDG_CONFIG_HOME", (home.path + "/config").c_str(), 1);
    }
    std::string options() const
    {
        return "--home " + home.path + " --server http://" + server.host() + ":" +
               std::to_string(server.port());
    }

    Home home;
    contest_test::TestDatabase database;
    contest_test::ServerProcess server{database};
    const PlayedGame game = contest_test::playToTheEnd(5, 2);
};

TEST_F(ContestSubmit, SendsTheLevelsBestResultWithItsReplay)
{
    const auto entry = entryBytes("Ann Z", game.score);
    saveMasterResult(home.path, entry, &game, entry);
    const Outcome run = submit(options());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "Master Ann Z score " + std::to_string(game.score) + " code " +
                              game.code + ": {\"accepted\":true,\"level\":\"Master\",\"score\":" +
                              std::to_string(game.score) +
                              ",\"rank\":1,\"verified\":true,\"mark\":\"replayed\"}\n");
    const Outcome again = submit(options() + " --level master");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already submitted"), std::string::npos) << again.output;
    // The entry's replay holds its name: it is no one else's.
    const Outcome other = submit(options() + " --level 2 --name Other");
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.output.find("the replay's top-ten entry is under the name Ann Z, not Other"),
              std::string::npos)
        << other.output;
}

TEST_F(ContestSubmit, AResultWithoutItsReplayGoesUnverified)
{
    const auto entry = entryBytes("Bob", game.score);
    // A kept file of another entry (the table moved on since) is not sent.
    saveMasterResult(home.path, entry, &game, entryBytes("Someone", game.score));
    const Outcome run = submit(options());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("no replay kept for this result"), std::string::npos);
    EXPECT_NE(run.output.find("\"verified\":false"), std::string::npos) << run.output;
}

TEST_F(ContestSubmit, SaysWhyWhenThereIsNothingToSend)
{
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"no saved state", options(), 1, "no saved state"},
        {"bad level", options() + " --level 7", 2, "no level 7"},
        {"unknown option", "--colour red", 2, "unknown option --colour"},
        {"no server", "--home " + home.path + " --server http://127.0.0.1:1 --level 2", 1,
         "connection refused by http://127.0.0.1:1"},
        {"no such host", "--home " + home.path + " --server http://no-such-host.invalid --level 2",
         1, "no such host no-such-host.invalid"},
    };
    for (const Case& each : cases) {
        if (std::string(each.what) == "no server") {  // and the cases after it
            saveMasterResult(home.path, entryBytes("Cy", 500), nullptr, {});
        }
        const Outcome run = submit(each.arguments);
        EXPECT_EQ(run.status, each.status) << each.what;
        EXPECT_NE(run.output.find(each.says), std::string::npos) << each.what << run.output;
    }
    EXPECT_NE(submit(options() + " --level 0").output.find("no result at Novice yet"),
              std::string::npos);
}

// The program, run headless: its standard output and error, and its status.
Outcome play(const std::string& arguments)
{
    return submitWith(ORBSHIFT_PROGRAM, arguments);
}

TEST_F(ContestSubmit, TheKeyIsMadeOnceKeptPrivateAndClaimsTheNamesItSends)
{
    const Outcome first = submit("--show-key");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(first.output.size(), 33U) << first.output;
    EXPECT_EQ(first.output.find_first_not_of("0123456789abcdef"), 32U);
    EXPECT_EQ(submit("--show-key").output, first.output);
    const auto kept = std::filesystem::status(home.path + "/config/orbshift/player").permissions();
    EXPECT_EQ(kept & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    saveMasterResult(home.path, entryBytes("Kay", game.score), nullptr, {});
    EXPECT_EQ(submit(options()).status, 0);
    // Another computer's key cannot send under the name.
    setenv("XDG_CONFIG_HOME", (home.path + "/other").c_str(), 1);
    saveMasterResult(home.path, entryBytes("Kay", game.score + 5), nullptr, {});
    const Outcome other = submit(options());
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.output.find("this name is another player's"), std::string::npos)
        << other.output;
}

// The level byte of the saved record in `folder`; -1 when there is none.
int savedLevel(const std::string& folder)
{
    namespace registry = device::registry;
    registry::Store store;
    std::string problem;
    if (registry::readStoreFile(registry::storePath(folder), store, problem) !=
        registry::ReadResult::Read) {
        return -1;
    }
    const auto key =
        store.children.find({registry::RootMachine, registry::foldCase(L"Media settings")});
    if (key == store.children.end()) {
        return -1;
    }
    const auto& values = store.keys.at(key->second).values;
    const auto value = values.find(registry::foldCase(L"Screen"));
    return value == values.end() ? -1 : value->second.data.at(record::Level);
}

// The headless script that starts a new game from the Game menu and taps
// launchers until it ends, then closes its game-over box.
std::string gameScript(const std::string& folder)
{
    std::string steps = "wait 500\ntap 20 307\nwait 100\ntap 30 195\nwait 1000\n";
    std::vector<std::pair<int, int>> launchers;
    for (int k = 0; k < 11; ++k) {
        launchers.insert(launchers.end(), {{39 + 16 * k, 36},
                                           {232, 68 + 16 * k},
                                           {199 - 16 * k, 260},
                                           {7, 228 - 16 * k}});
    }
    // More taps than any game takes (a tap on a hidden launcher plays
    // nothing); the game-over box takes the rest.
    for (int i = 0; i < 2000; ++i) {
        const auto& [x, y] = launchers[(i * 7) % 44];
        steps += "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2500\n";
    }
    steps += "tap 224 13\nwait 500\nclose\n";
    std::string path = folder + "/daily.txt";
    std::ofstream(path) << steps;
    return path;
}

// A server of its own on a clock the test moves: a file of its seconds,
// from now on.
struct ClockedServer {
    explicit ClockedServer(const std::string& folder)
        : start(std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count()),
          clock(folder + "/clock")
    {
        moveOn(0);
        process = std::make_unique<contest_test::ServerProcess>(
            database, std::vector<std::string>{"--clock-file", clock});
    }
    void moveOn(std::int64_t seconds) const { std::ofstream(clock) << start + seconds << "\n"; }
    std::string address() const
    {
        return "http://" + process->host() + ":" + std::to_string(process->port());
    }

    const std::int64_t start;
    const std::string clock;
    contest_test::TestDatabase database;
    std::unique_ptr<contest_test::ServerProcess> process;
};

TEST_F(ContestSubmit, ADailyGameIsTheDaysBoardAndIsSentWithItsMarkPlaceAndStreak)
{
    ClockedServer daily(home.path);
    ASSERT_TRUE(daily.process->running());
    const std::string address = daily.address();
    auto client = daily.process->client();
    const auto today = nlohmann::json::parse(client.Get("/api/challenges/today")->body);
    const auto& expert = today["challenges"][1];
    ASSERT_EQ(expert["level"], 1);

    // The player's own level is Master; the challenge is Expert's.
    std::filesystem::create_directories(home.path + "/game");
    saveMasterResult(home.path + "/game", entryBytes("Dee", 10), nullptr, {});
    const std::string dailyRun = "--headless --trace --home " + home.path + "/game --daily " +
                             "--daily-level 1 --server " + address + " --script " +
                             gameScript(home.path);
    const Outcome played = play(dailyRun);
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("the next new game is daily challenge " +
                                 expert["id"].dump() + ": your first try"),
              std::string::npos)
        << played.output;
    EXPECT_NE(played.output.find("game seed " + expert["seed"].dump() + " type 1 level 1"),
              std::string::npos)
        << played.output.substr(0, 400);
    ASSERT_TRUE(std::filesystem::exists(home.path + "/game/replays/daily.orbr"));
    // Once it has ended, the saved state has the player's own level again.
    EXPECT_EQ(savedLevel(home.path + "/game"), 2);

    const std::string send = "--daily --name Dee --home " + home.path + "/game --server " + address;
    // Sent at once, it came sooner than its game can be played.
    const Outcome quick = submit(send);
    EXPECT_EQ(quick.status, 1);
    EXPECT_NE(quick.output.find("its game alone takes"), std::string::npos) << quick.output;
    daily.moveOn(3600);
    const Outcome sent = submit(send);
    EXPECT_EQ(sent.status, 0) << sent.output;
    EXPECT_NE(sent.output.find(": daily game, first try, in time, place 1, streak 1"),
              std::string::npos)
        << sent.output;

    // The next try at it is practice; a server out of reach leaves a plain game.
    EXPECT_NE(play(dailyRun).output.find("practice"), std::string::npos);
    const Outcome offline = play("--headless --home " + home.path +
                                 "/game --daily --server http://127.0.0.1:1 --script " +
                                 gameScript(home.path));
    EXPECT_EQ(offline.status, 0);
    EXPECT_NE(offline.output.find("cannot reach the contest server: connection refused by "
                                  "http://127.0.0.1:1; the next game is not the daily challenge"),
              std::string::npos)
        << offline.output;
}

// A daily game asked for under a name: the server refuses a name the game
// could not rank under before the try is spent, and the name it takes goes
// with the kept attempt to the submit tool and the next try.
TEST_F(ContestSubmit, ADailyGamesNameIsCheckedBeforeItIsPlayedAndSentWithIt)
{
    ClockedServer daily(home.path);
    ASSERT_TRUE(daily.process->running());
    const std::string address = daily.address();
    // Another computer's key claims the name Kay.
    setenv("XDG_CONFIG_HOME", (home.path + "/other").c_str(), 1);
    saveMasterResult(home.path, entryBytes("Kay", game.score), nullptr, {});
    ASSERT_EQ(submit("--home " + home.path + " --server " + address).status, 0);
    setenv("XDG_CONFIG_HOME", (home.path + "/config").c_str(), 1);

    const std::string script = home.path + "/close.txt";
    std::ofstream(script) << "wait 100\nclose\n";
    const std::string dailyRun =
        "--headless --trace --home " + home.path + "/game --daily --server " + address;
    const struct {
        const char* name;
        std::string says;
    } refused[] = {
        {"Kay", "the contest server " + address +
                    " refuses the name Kay: this name is another player's; the next game is not "
                    "the daily challenge"},
        {"Thirteen_long", "the contest server " + address +
                              " answered the name is longer than 12 characters; the next game "
                              "is not the daily challenge"},
    };
    for (const auto& each : refused) {
        const Outcome run = play(dailyRun + " --name " + each.name + " --script " + script);
        EXPECT_EQ(run.status, 0) << each.name;
        EXPECT_NE(run.output.find(each.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("game seed"), std::string::npos) << each.name;
        EXPECT_FALSE(std::filesystem::exists(home.path + "/config/orbshift/daily")) << each.name;
    }

    // No try was spent: the first one taken is still the ranked one.
    const Outcome played = play(dailyRun + " --name Lu --script " + gameScript(home.path));
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("under the name Lu: your first try"), std::string::npos)
        << played.output;

    // The submit tool sends the game under the attempt's name, and no other.
    daily.moveOn(3600);
    const std::string send = "--daily --home " + home.path + "/game --server " + address;
    const Outcome other = submit(send + " --name Kay");
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.output.find("was played under the name Lu: send it under that name"),
              std::string::npos)
        << other.output;
    const Outcome sent = submit(send);
    EXPECT_EQ(sent.status, 0) << sent.output;
    EXPECT_NE(sent.output.find(" Lu score "), std::string::npos) << sent.output;
    EXPECT_NE(sent.output.find("first try, in time, place 1"), std::string::npos) << sent.output;

    // The next try is asked for under the kept name.
    EXPECT_NE(play(dailyRun + " --script " + script)
                  .output.find("under the name Lu: a later try at this challenge: practice"),
              std::string::npos);
}

}  // namespace
