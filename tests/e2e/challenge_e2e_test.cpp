// A daily challenge given at launch, end to end: PLAY starts its game at its
// type, level and seed once the player agrees to leave the saved game, its
// replay records it and goes to the host at its end, and the player's own
// type and level come back after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_state.h"
#include "game/replay_log.h"
#include "platform/api/launch.h"
#include "resources/resource_ids.h"
#include "store/bytes.h"
#include "store/replay.h"
#include "store/saved_state.h"
#include "store/top_ten.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

// The type and level must differ from the 2 and 1 in playersRecord, or the tests could not tell
// the challenge's options from the player's.
constexpr launch::Challenge Daily = {77, 20822, 3, 2, 4242};

// The player's record: Quadcolor at Expert, sound off, a game kept.
Record playersRecord()
{
    // Everything not set below stays zero, the tables included, so the challenge's result meets an
    // empty table and can take its first place.
    Record bytes{};
    putU32(bytes.data() + record::Score, 1234);
    bytes[record::RoundAttempts] = 4;
    bytes[record::AttemptsLeft] = 2;
    bytes[record::GameType] = 2;
    bytes[record::Level] = 1;
    bytes[record::Sound] = 0;
    for (int cell = 0; cell < 121; ++cell) {
        // Cells 0, 3, 6 and 9 get 0, 3, 0 and 3, and so on for 41 cells; the other 80 get 6.
        bytes[record::Cells + cell] = static_cast<BYTE>(cell % 3 == 0 ? cell % 6 : 6);
    }
    return bytes;
}

const auto gameOver = [] { return showsControl(IDC_GAME_OVER_SCORE); };

// The Cancel button tells this question from a box that offers only OK.
const auto questionUp = [] { return dialogUp() && showsControl(IDCANCEL); };

std::vector<Step> playChallengeFromTitle()
{
    return {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
            {"the saved game left", questionUp, tapControl(IDOK)},
            {"the challenge's game", [] { return gameOnScreen() && countGems() == 61; },
             driver::call([] {
                 EXPECT_EQ(gameType, Daily.gameType);
                 EXPECT_EQ(level, Daily.level);
                 // ASSERT leaves only this lambda, not the test: it keeps segments[0] from being
                 // read when there is none, and the run goes on.
                 ASSERT_EQ(currentReplay.segments.size(), 1u);
                 EXPECT_EQ(currentReplay.segments[0].seed, Daily.seed);
                 EXPECT_EQ(currentReplay.challenge.id, Daily.id);
                 EXPECT_EQ(currentReplay.challenge.day, Daily.day);
             })}};
}

// Taps spread over the launchers until the game-over dialog opens.
std::vector<Step> playToGameOver()
{
    std::vector<Step> steps;
    // The steps are laid out before the run, so their number is a ceiling rather than the length
    // of the game.
    for (int move = 0; move < 400; ++move) {
        // 7 and 44 share no factor, so 44 moves in a row reach each launcher once: 0, 7, 14 and on
        // to 42, then 5.
        const driver::Action launcher = tapLauncher((move * 7) % 44);
        // Once the dialog is up, the wait passes at once and the tap is skipped, so the steps left
        // over run out without touching the dialog.
        steps.push_back({"move", [] { return settled() || gameOver(); }, driver::call([launcher] {
                             if (!gameOver()) {
                                 driver::runningHost().tap(launcher.x, launcher.y);
                             }
                         })});
    }
    return steps;
}

driver::RunOptions withChallenge(const std::string& folder, std::vector<BYTE>* handed)
{
    driver::RunOptions options;
    options.storeFolder = folder;
    options.launch.challenge = Daily;
    // Only the pointer is captured, so the caller's vector must outlive the run. It stays empty
    // unless a challenge ends, which the second test relies on.
    options.launch.challengeEnded = [handed](const std::vector<BYTE>& replay) { *handed = replay; };
    return options;
}

TEST(DailyChallenge, ItsGameEndsWithItsReplayHandedOverThenThePlayersOptionsComeBack)
{
    StoreFolder folder;
    writeRecord(folder.path, playersRecord());
    std::vector<BYTE> handed;
    expectRunEnded(driver::runProgram(
        gameProgram(),
        join({playChallengeFromTitle(),
              playToGameOver(),
              {{"game over", gameOver, tapOk()},
               {"name", [] { return showsControl(IDC_PLAYER_NAME); }, driver::type("Day")},
               {"named", nullptr, tapOk()},
               {"the player's next game", [] { return gameOnScreen() && countGems() == 61; },
                driver::call([] {
                    // The 2 and 1 of playersRecord again, and no challenge: the game after it is
                    // an ordinary one.
                    EXPECT_EQ(gameType, 2);
                    EXPECT_EQ(level, 1);
                    EXPECT_EQ(currentReplay.challenge.id, 0u);
                })},
               {"close", nullptr, driver::close()}}}),
        withChallenge(folder.path, &handed)));

    ASSERT_FALSE(handed.empty());
    // The host must receive the very bytes that were kept in the replays folder.
    EXPECT_EQ(fileText(folder.path + "/replays/daily.orbr"), std::string(handed.begin(), handed.end()));
    Replay replay;
    replay_format::Kept kept;
    std::string problem;
    ASSERT_TRUE(replay_format::decode(handed.data(), handed.size(), replay, kept, problem)) << problem;
    EXPECT_EQ(handed[4], replay_format::ChallengeVersion);
    EXPECT_EQ(replay.challenge.id, Daily.id);
    EXPECT_EQ(replay.challenge.day, Daily.day);
    ASSERT_EQ(replay.segments.size(), 1u);
    EXPECT_EQ(replay.segments[0].seed, Daily.seed);
    EXPECT_EQ(replay.segments[0].gameType, Daily.gameType);
    EXPECT_EQ(replay.segments[0].level, Daily.level);
    // Guards against a replay that has the right header but recorded hardly any of the taps.
    EXPECT_GT(replay.segments[0].moves.size(), 10u);

    // The Master table took the challenge's result; the options are the player's.
    const Record saved = readRecord(folder.path);
    EXPECT_EQ(saved[record::GameType], 2);
    EXPECT_EQ(saved[record::Level], 1);
    EXPECT_EQ(saved[record::Sound], 0);
    // Two tables further on is the one for level 2. The string ends at the first zero byte, so
    // this compares the name in the table's first place.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + record::Tables +
                                                        2 * TopTenTableSize)),
              "Day");
}

TEST(DailyChallenge, PlayResumesTheSavedGameWhenThePlayerKeepsIt)
{
    StoreFolder folder;
    writeRecord(folder.path, playersRecord());
    std::vector<BYTE> handed;
    expectRunEnded(driver::runProgram(
        gameProgram(),
        {{"title", titleUp, driver::tap(screenX(200), screenY(250))},
         {"the saved game kept", questionUp, tapControl(IDCANCEL)},
         {"resumed", gameOnScreen, driver::call([] {
              EXPECT_EQ(score, 1234u);
              EXPECT_EQ(gameType, 2);
              EXPECT_EQ(currentReplay.challenge.id, 0u);
              EXPECT_EQ(launch::waitingChallenge().id, Daily.id) << "it waits for a new game";
          })},
         {"close", nullptr, driver::close()}},
        withChallenge(folder.path, &handed)));
    // No challenge was played, so none may be reported as ended.
    EXPECT_TRUE(handed.empty());
}

}  // namespace
