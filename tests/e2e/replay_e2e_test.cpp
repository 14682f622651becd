// Games of random taps on the real program, some resumed across a close,
// replayed by --replay and checked by orbshift-verify; and the pairing of
// top-ten entries with their replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game/board.h"
#include "game/game_state.h"
#include "store/saved_state.h"

namespace {

using driver::Step;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t read = 0;
    while (pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return output;
}

std::string fieldAfter(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(" " + name + " ");
    return at == std::string::npos
               ? ""
               : line.substr(at + name.size() + 2,
                             line.find(' ', at + name.size() + 2) - at - name.size() - 2);
}

struct PlayedGame {
    std::vector<std::string> trace;  // of the game alone, every run of it
    bool ended = false;
    bool entered = false;  // its game-over and name dialogs were answered
};

// One run: Play on the title (a new game, or the saved one resumed), then
// taps on random launchers; the game-over and name dialogs are answered
// with Return, and nothing is tapped after them. With `answerLast` false an
// end that came with the last tap is closed with its dialog still open.
std::vector<Step> randomTaps(std::mt19937& random, int taps, bool answerLast, PlayedGame& game)
{
    std::vector<Step> steps = {
        {"title", e2e::titleUp, driver::tap(200, 272)},
        {"game", e2e::gameOnScreen, driver::call([] {})},
    };
    // The taps, then two answers for the dialogs of an end that came last.
    const int answers = answerLast ? 2 : 0;
    for (int i = 0; i < taps + answers + 1; ++i) {
        const int launcher = i < taps ? static_cast<int>(random() % 44) : -1;
        const bool answer = i < taps + answers;
        steps.push_back({"tap", [] { return e2e::settled() || e2e::dialogUp(); },
                         driver::call([launcher, answer, &game] {
                             if (e2e::dialogUp()) {
                                 game.ended = true;
                                 if (answer) {
                                     game.entered = true;
                                     driver::runningHost().key(VK_RETURN);
                                 }
                             } else if (!game.ended && launcher >= 0) {
                                 const auto index = static_cast<BYTE>(launcher);
                                 driver::runningHost().tap(launcherX(index),
                                                           e2e::screenY(launcherY(index) + 3));
                             }
                         })});
    }
    return steps;
}

PlayedGame playGame(const std::string& folder, std::mt19937& random, int runs)
{
    PlayedGame game;
    std::vector<std::string> lines;
    for (int run = 0; run < runs && !game.ended; ++run) {
        driver::RunOptions options;
        options.storeFolder = folder;
        options.trace = true;
        const int taps = static_cast<int>(10 + random() % 120);
        testing::internal::CaptureStdout();
        const bool answerLast = random() % 4 != 0;
        const driver::RunResult result = driver::runProgram(
            e2e::gameProgram(), randomTaps(random, taps, answerLast, game), options);
        const std::vector<std::string> runLines = linesOf(testing::internal::GetCapturedStdout());
        EXPECT_EQ(result.failure, "");
        lines.insert(lines.end(), runLines.begin(), runLines.end());
    }
    // A new game after the end is not this game's.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines[i].rfind("game ", 0) == 0) {
            break;
        }
        game.trace.push_back(lines[i]);
    }
    return game;
}

e2e::Record optionsRecord(BYTE type, BYTE gameLevel)
{
    e2e::Record record = {};
    record[record::GameType] = type;
    record[record::Level] = gameLevel;
    return record;
}

std::string lastScore(const std::vector<std::string>& trace)
{
    return trace.empty() ? "" : fieldAfter(trace.back(), "score");
}

class RandomGames : public testing::TestWithParam<int> {};

TEST_P(RandomGames, ReplayedGamesTraceAndScoreAsPlayed)
{
    const BYTE type = static_cast<BYTE>(GetParam());
    int checked = 0;
    int resumed = 0;
    int ended = 0;
    constexpr int Games = 250;
    for (int i = 0; i < Games; ++i) {
        std::mt19937 random(static_cast<unsigned>(1000 * type + i));
        const BYTE gameLevel = static_cast<BYTE>(i % 3);
        e2e::StoreFolder folder;
        e2e::writeRecord(folder.path, optionsRecord(type, gameLevel));
        const int runs = 1 + (i % 4 == 0 ? 1 : 0) + (i % 8 == 0 ? 1 : 0);
        const PlayedGame game = playGame(folder.path, random, runs);
        const std::string score = lastScore(game.trace);
        // A finished game's replay is kept with its entry; one of score 0
        // makes none. One closed in its game-over dialog is kept as saved.
        const std::string file =
            folder.path + "/replays/" +
            (game.entered ? std::to_string(gameLevel) + "-0.orbr" : "game.orbr");
        if (game.entered && (score == "0" || score.empty())) {
            continue;
        }
        const std::vector<std::string> replayed = linesOf(
            commandOutput(std::string(ORBSHIFT_PROGRAM) + " --headless --trace --replay " + file));
        ASSERT_EQ(replayed, game.trace) << "game " << i;
        const std::string verdict = commandOutput(std::string(ORBSHIFT_VERIFY) + " " + file);
        EXPECT_EQ(fieldAfter(verdict, "score"), score) << verdict;
        EXPECT_EQ(fieldAfter(verdict, "ended"), game.ended ? "yes" : "no") << verdict;
        ++checked;
        resumed += game.trace.size() > 1 && verdict.find("refused") == std::string::npos &&
                           std::any_of(game.trace.begin(), game.trace.end(),
                                       [](const std::string& line) {
                                           return line.rfind("resume ", 0) == 0;
                                       })
                       ? 1
                       : 0;
        ended += game.ended ? 1 : 0;
    }
    EXPECT_GT(checked, Games * 3 / 4);
    EXPECT_GT(resumed, 20);
    EXPECT_GT(ended, 5);
}

INSTANTIATE_TEST_SUITE_P(EveryType, RandomGames, testing::Values(1, 2, 3, 4));

}  // namespace
