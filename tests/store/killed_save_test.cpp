// A save of the record with its game's replay, killed at each of its file
// steps: the next start finds a whole record and the replay that pairs
// with it, and no temporary file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/device/registry/store_access.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/posix/file_steps.h"
#include "store/replay_keeping.h"
#include "store/saved_state.h"
#include "tests/platform/registry/killing_steps.h"
#include "tests/platform/registry/temp_folder.h"

namespace {

using device::KillingSteps;

// The game on the board after `moves` moves: its score tells the record's.
void playTo(std::size_t moves)
{
    gameInProgress = 1;
    score = static_cast<DWORD>(1000 + moves);
    ReplaySegment segment;
    segment.seed = 7;
    segment.moves.assign(moves, 3);
    currentReplay.segments = {segment};
}

// A store whose record and replay hold the game after 10 moves.
void prepare(const device::TempFolder& folder)
{
    device::openStore(folder.path);
    loadState();
    playTo(10);
    saveProgress();  // the key
    saveProgress();  // the record, with the run's last good copy
    device::closeStore();
}

// Opens the store as a start does, then the save of the game after 11 moves
// under the steps.
void saveUnder(const device::TempFolder& folder, device::posix::FileSteps* steps)
{
    device::openStore(folder.path);
    loadState();
    playTo(11);
    device::posix::setFileSteps(steps);
    saveProgress();
    device::posix::setFileSteps(nullptr);
    device::closeStore();
}

TEST(KilledSave, AtEveryStepLeavesAWholeRecordAndTheReplayThatPairsWithIt)
{
    device::HeadlessHost host;
    device::setHost(&host);
    int steps = 0;
    {
        device::TempFolder folder;
        prepare(folder);
        KillingSteps counting(0);
        saveUnder(folder, &counting);
        steps = counting.taken;
    }
    ASSERT_GE(steps, 8) << "two files written and synced, renamed, the folder synced";
    for (int step = 1; step <= steps + 1; ++step) {
        device::TempFolder folder;
        prepare(folder);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillingSteps killing(step);
            saveUnder(folder, &killing);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "step " << step;
        EXPECT_EQ(WEXITSTATUS(status), step <= steps ? KillingSteps::KilledStatus : 0) << step;

        device::openStore(folder.path);
        loadState();
        const DWORD saved = loadedRecord[record::Score] | (loadedRecord[record::Score + 1] << 8);
        ASSERT_TRUE(saved == 1010 || saved == 1011) << "a whole record at step " << step;
        const Replay replay = savedGameReplay();
        ASSERT_EQ(replay.segments.size(), 1U) << "a replay that pairs, step " << step;
        EXPECT_EQ(replay.segments[0].moves.size(), saved - 1000U) << "step " << step;
        device::closeStore();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " after step " << step;
            EXPECT_EQ(name.find(".pending"), std::string::npos) << name << " after step " << step;
        }
    }
    gameInProgress = 0;
    currentReplay.segments.clear();
}

}  // namespace
