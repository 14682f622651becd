// The desktop program on a real X server of its own (Xvfb) when its window
// is taken away from outside: destroyed by another client, as a crashing
// window manager may do, or the server itself gone. The game is saved as at
// a close and the program ends with status 0 and one line saying why.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto Patience = 30s;

bool onPath(const std::string& program)
{
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// A process of its own, with standard output to `out` (or a pipe read by
// firstLine) and `extra` added to the environment.
class Process {
public:
    Process(std::vector<std::string> arguments, const std::vector<std::string>& extra,
            const std::string& out, const std::string& err)
    {
        std::vector<std::string> environment(extra);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string inherited = *variable;
            const std::string name = inherited.substr(0, inherited.find('=') + 1);
            if (std::none_of(extra.begin(), extra.end(), [&](const std::string& given) {
                    return given.rfind(name, 0) == 0;
                })) {
                environment.push_back(inherited);
            }
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (out.empty() && pipe(output) == 0) {
            posix_spawn_file_actions_adddup2(&files, output[1], 1);
            posix_spawn_file_actions_addclose(&files, output[0]);
        } else {
            posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        }
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        if (output[1] >= 0) {
            close(output[1]);
        }
    }
    ~Process()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output[0] >= 0) {
            close(output[0]);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The first line of its standard output (a pipe).
    std::string firstLine() const
    {
        std::string line;
        char c = 0;
        while (read(output[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void stop() const { kill(pid, SIGTERM); }
    // Its exit status; -1 when it did not end in time or was killed.
    int waitForExit()
    {
        const auto deadline = Clock::now() + Patience;
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid = -1;
    bool ended = false;
    int output[2] = {-1, -1};
};

// The part of a trace line from its score on: a resumed game's line
// repeats that of the move it was saved after.
std::string fromScore(const std::string& line)
{
    const std::size_t at = line.find(" score ");
    return at == std::string::npos ? "" : line.substr(at);
}

std::string lineStarting(const std::string& text, const std::string& start)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line.rfind(start, 0) == 0) {
            return line;
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return "";
}

class LostWindow : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb") || !onPath("xdotool")) {
            GTEST_SKIP() << "Xvfb and xdotool are needed for a real X server (scripts/setup)";
        }
        server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                                "-screen", "0", "640x480x24"},
                       std::vector<std::string>{}, "", scratch.path + "/xvfb.err");
        display = ":" + server->firstLine();
        ASSERT_NE(display, ":") << e2e::fileText(scratch.path + "/xvfb.err");
    }

    std::string xdotool(const std::string& arguments) const
    {
        const std::string command =
            "DISPLAY=" + display + " timeout 30 xdotool " + arguments + " 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            pclose(pipe);
        }
        return output.substr(0, output.find('\n'));
    }

    // The program in a window at scale 1, a game started and two moves
    // played with the mouse; returns the window's id.
    std::string playTwoMoves()
    {
        // Under the leak checker: the session bus library that SDL starts
        // keeps what it allocated until the process ends.
        const std::string suppressions = scratch.path + "/leaks";
        std::FILE* file = std::fopen(suppressions.c_str(), "w");
        std::fputs("leak:libdbus-1.so\n", file);
        std::fclose(file);
        program.emplace(std::vector<std::string>{ORBSHIFT_PROGRAM, "--home", home.path, "--trace",
                                                 "--scale", "1"},
                        std::vector<std::string>{"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                                 "SDL_AUDIODRIVER=dummy",
                                                 "XDG_CONFIG_HOME=" + scratch.path,
                                                 "LSAN_OPTIONS=suppressions=" + suppressions},
                        scratch.path + "/out", scratch.path + "/err");
        std::string window = xdotool("search --sync --onlyvisible --name ^Orbshift$");
        const char* const taps[] = {"200 272", "39 36", "55 36"};
        for (const char* tap : taps) {
            xdotool("mousemove --window " + window + " " + tap + " click 1");
            std::this_thread::sleep_for(1500ms);
        }
        const auto deadline = Clock::now() + Patience;
        while (lineStarting(trace(), "move 2 ").empty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        return window;
    }

    std::string trace() const { return e2e::fileText(scratch.path + "/out"); }
    std::string errors() const { return e2e::fileText(scratch.path + "/err"); }

    // The game the store holds, as Play on the title resumes it headless.
    std::string resumedLine() const
    {
        const std::string script = scratch.path + "/resume";
        std::FILE* file = std::fopen(script.c_str(), "w");
        std::fputs("wait 1500\ntap 200 272\nwait 1000\nclose\n", file);
        std::fclose(file);
        Process resume({ORBSHIFT_PROGRAM, "--headless", "--home", home.path, "--trace", "--script",
                        script},
                       {}, scratch.path + "/resumed", scratch.path + "/resumed.err");
        resume.waitForExit();
        return lineStarting(e2e::fileText(scratch.path + "/resumed"), "resume ");
    }

    // Ends with status 0 and the line, the game kept as its second move left it.
    void expectSavedAsAtAClose(const std::string& line)
    {
        EXPECT_EQ(program->waitForExit(), 0) << errors();
        EXPECT_NE(errors().find(line + ": Orbshift saves the game and closes"), std::string::npos)
            << errors();
        const std::string played = lineStarting(trace(), "move 2 ");
        ASSERT_FALSE(played.empty()) << trace() << errors();
        EXPECT_EQ(fromScore(resumedLine()), fromScore(played));
    }

    e2e::StoreFolder scratch;
    e2e::StoreFolder home;
    std::optional<Process> server;
    std::optional<Process> program;
    std::string display;
};

TEST_F(LostWindow, AWindowDestroyedFromOutsideSavesLikeAClose)
{
    const std::string window = playTwoMoves();
    xdotool("windowclose " + window);
    expectSavedAsAtAClose("the window was closed from outside");
}

TEST_F(LostWindow, AServerThatGoesDuringAGameSavesLikeAClose)
{
    playTwoMoves();
    server->stop();
    expectSavedAsAtAClose("the connection to the X display was lost");
}

}  // namespace
