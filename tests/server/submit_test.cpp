// orbshift-contest-submit against the real server: the best result of a
// level from a saved state, with the replay the store kept for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/api/registry.h"
#include "platform/device/registry/store_file.h"
#include "store/replay.h"
#include "store/saved_state.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace {

using contest_test::PlayedGame;

using Outcome = contest_test::CommandRun;

Outcome submit(const std::string& arguments)
{
    return contest_test::runCommand(std::string(ORBSHIFT_CONTEST_SUBMIT) + " " + arguments);
}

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
    void SetUp() override { ASSERT_TRUE(server.running()); }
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
                              std::to_string(game.score) + ",\"rank\":1,\"verified\":true}\n");
    const Outcome again = submit(options() + " --level master");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already submitted"), std::string::npos) << again.output;
    EXPECT_EQ(submit(options() + " --level 2 --name Other").status, 0);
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

}  // namespace
