// The program itself, run as a user runs it: orbshift --headless with a
// script, reading what it prints.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "store/bytes.h"
#include "tests/e2e/e2e_support.h"

namespace {

struct ProgramRun {
    int status;
    std::vector<std::string> lines;
};

// Runs the program on a fresh store, or on the one in home when given.
ProgramRun runOrbshift(const std::string& arguments, const std::string& script,
                       const std::string& home = "")
{
    e2e::StoreFolder scratch;
    const std::string scriptPath = scratch.path + "/script.txt";
    std::ofstream(scriptPath) << script;
    const std::string command = std::string(ORBSHIFT_PROGRAM) + " --headless --home " +
                                (home.empty() ? scratch.path : home) + " --script " + scriptPath +
                                " " + arguments;
    ProgramRun run{-1, {}};
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return run;
    }
    char buffer[1024];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(line);
            line.clear();
        }
    }
    run.status = pclose(output);
    return run;
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream input(line);
    std::vector<std::string> result;
    for (std::string word; input >> word;) {
        result.push_back(word);
    }
    return result;
}

TEST(Program, TheDemoTracesFiftyMovesOfSeedOneThenStartsAgain)
{
    // DEMO is at client (12..67, 239..259); the client starts at screen row 26.
    const ProgramRun run = runOrbshift("--trace", "tap 30 275\nwait 600000\nclose\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.lines.size(), 53u);
    EXPECT_EQ(run.lines[0].rfind("game seed 1 type 1 ", 0), 0u) << run.lines[0];

    bool removed = false;
    bool retired = false;
    for (std::size_t move = 1; move <= 50; ++move) {
        const std::vector<std::string> fields = words(run.lines[move]);
        ASSERT_EQ(fields.size(), 22u) << run.lines[move];
        EXPECT_EQ(fields[0], "move");
        EXPECT_EQ(fields[1], std::to_string(move));
        EXPECT_EQ(fields[21].size(), 121u);
        removed = removed || fields[5] != "0";
        retired = retired || fields[9] != "6";
    }
    EXPECT_TRUE(removed) << "the demo removes gems";
    EXPECT_TRUE(retired) << "the demo retires a colour";

    EXPECT_EQ(run.lines[51].rfind("game seed 1 type 1 ", 0), 0u) << run.lines[51];
    // The 51st move is the first move of a fresh seed-1 game.
    std::vector<std::string> first = words(run.lines[1]);
    std::vector<std::string> again = words(run.lines[52]);
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[1], "51");
    first.erase(first.begin() + 1);
    again.erase(again.begin() + 1);
    EXPECT_EQ(again, first);
}

// The demo's first game, the first move of its second and the line before
// it, exactly as they were recorded.
TEST(Program, TheDemoTracesTheGoldenLines)
{
    std::ifstream file(ORBSHIFT_DEMO_TRACE);
    std::vector<std::string> golden;
    for (std::string line; std::getline(file, line);) {
        golden.push_back(line);
    }
    ASSERT_EQ(golden.size(), 53u) << ORBSHIFT_DEMO_TRACE;

    const ProgramRun run = runOrbshift("--trace", "tap 30 275\nwait 600000\nclose\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.lines.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) {
        ASSERT_EQ(run.lines[i], golden[i]) << "line " << i + 1 << " of " << ORBSHIFT_DEMO_TRACE;
    }
}

TEST(Program, WithoutATraceItPrintsNothingAndExitsCleanly)
{
    const ProgramRun run = runOrbshift("", "tap 30 275\nwait 5000\nclose\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.lines.empty());
}

std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The desktop's steps of a script: the Game menu opened, hovered over and
// closed with Escape; opened and closed by a click beside the screen, then
// the window minimised and restored. Each leaves the title as it was.
TEST(Program, TheDesktopStepsOfAScriptLeaveTheTitleAsItWas)
{
    e2e::StoreFolder pictures;
    const std::string still = pictures.path + "/still.png";
    EXPECT_EQ(runOrbshift("--screenshot " + still, "wait 500\nclose\n").status, 0);
    const std::string scripts[] = {
        "wait 500\ntap 20 307\nhover 30 240\nkey escape\nwait 100\nclose\n",
        "wait 500\ntap 20 307\noutside\nminimise\nwait 2000\nrestore\nwait 500\nclose\n",
    };
    for (const std::string& script : scripts) {
        const std::string used = pictures.path + "/used.png";
        const ProgramRun run = runOrbshift("--screenshot " + used, script);
        EXPECT_EQ(run.status, 0) << script;
        EXPECT_TRUE(run.lines.empty()) << script;
        const std::string shown = fileBytes(used);
        EXPECT_FALSE(shown.empty()) << script;
        EXPECT_TRUE(shown == fileBytes(still)) << script;
    }
}

// A finished game's record: PLAY resumes it and the game-over dialog opens.
void writeFinishedGame(const std::string& home)
{
    e2e::Record bytes{};
    putU32(bytes.data() + record::Score, 500);
    bytes[record::RoundAttempts] = 1;
    bytes[record::GameType] = 1;
    e2e::writeRecord(home, bytes);
}

// The screenshot of a script that ends with a dialog up shows the screen as
// it was when the end of the script closed the program, the dialog in front,
// as a close step gives it.
TEST(Program, TheScreenshotKeepsTheDialogUpWhenTheScriptEnds)
{
    const std::string toGameOver = "wait 500\ntap 200 276\nwait 1000\n";
    const std::string toNameDialog = toGameOver + "key enter\nwait 1000\n";
    const std::string scripts[] = {toGameOver, toNameDialog, toNameDialog + "close\n",
                                   toNameDialog + "type Zo\n"};
    std::vector<std::string> shots;
    e2e::StoreFolder pictures;
    for (const std::string& script : scripts) {
        e2e::StoreFolder store;
        writeFinishedGame(store.path);
        const std::string shot = pictures.path + "/shot.png";
        ASSERT_EQ(runOrbshift("--screenshot " + shot, script, store.path).status, 0) << script;
        shots.push_back(fileBytes(shot));
        EXPECT_FALSE(shots.back().empty()) << script;
    }
    EXPECT_TRUE(shots[0] != shots[1]) << "the name dialog follows the game-over dialog";
    EXPECT_TRUE(shots[1] == shots[2]) << "the script's end closes as a close step does";
    EXPECT_TRUE(shots[1] != shots[3]) << "the typed name shows";
}

// The first program runs in real time on the SDL host's dummy drivers and
// waits for input; a second start on its store must find its window, say
// nothing and leave with status 0. One that did not find it would run a
// program of its own and say that its settings cannot be saved.
TEST(Program, ASecondStartOnTheSameStoreLeavesAtOnce)
{
    e2e::StoreFolder store;
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", store.path.c_str(), 1);  // not the user's window settings
        execl(ORBSHIFT_PROGRAM, ORBSHIFT_PROGRAM, "--home", store.path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The owner's socket appears once the first holds the store; a loaded
    // machine may take long to start it, so the bound is a minute.
    bool owned = false;
    for (int attempt = 0; attempt < 2400 && !owned; ++attempt) {
        usleep(25000);
        owned = access((store.path + "/socket").c_str(), F_OK) == 0;
    }
    ASSERT_TRUE(owned) << "the first program never took its store";
    const std::string second = std::string(ORBSHIFT_PROGRAM) + " --headless --home " + store.path +
                               " --script /dev/null 2>&1";
    bool found = false;
    for (int attempt = 0; attempt < 100 && !found; ++attempt) {
        usleep(50000);
        FILE* output = popen(second.c_str(), "r");
        ASSERT_NE(output, nullptr);
        char buffer[512];
        std::string said;
        while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
            said += buffer;
        }
        const int status = pclose(output);
        found = status == 0 && said.empty();
    }
    EXPECT_TRUE(found) << "the second start never found the first";
    // The first saves and ends on SIGTERM, as on a window close.
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream registry(store.path + "/registry");
    EXPECT_TRUE(registry.good()) << "the first program wrote its state";
}

}  // namespace
