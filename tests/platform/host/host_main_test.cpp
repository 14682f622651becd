// The program's command line as a user meets it: the status it exits with
// and the one line it writes for each error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class ProgramCommandLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the program with the arguments (shell words) and the text as its
    // standard input.
    // With no environment given, SDL may find no video driver.
    Outcome run(const std::string& arguments, const std::string& input = "",
                const std::string& environment = "SDL_VIDEODRIVER=no-such-driver")
    {
        std::ofstream(folder + "/in") << input;
        const std::string command = "env " + environment + " " + std::string(ORBSHIFT_PROGRAM) +
                                    " " + arguments + " <" + folder + "/in >" + folder + "/out 2>" +
                                    folder + "/err";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err")};
    }

    std::string read(const std::string& name)
    {
        std::ifstream file(folder + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // A fresh folder a test: ctest, and other builds' test runs, may run them side by side.
    static std::string freshFolder()
    {
        std::string pattern = ::testing::TempDir() + "host_main_test_XXXXXX";
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    std::string folder = freshFolder();
    std::string home = "--home " + folder + "/home";
};

TEST_F(ProgramCommandLine, ABadOptionIsOneLineThenTheUsageAndStatusTwo)
{
    const Outcome outcome = run("--scale 0");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "orbshift: --scale needs a whole number from 1 to 8, not 0 (see --help)\n" +
                               run("--help").out);
    EXPECT_EQ(outcome.out, "");
}

TEST_F(ProgramCommandLine, HelpListsTheOptionsOnStandardOutput)
{
    const Outcome outcome = run("--help");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("--screenshot FILE.png"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(run("-h").out, outcome.out);
}

TEST_F(ProgramCommandLine, VersionIsTheProjectsOnStandardOutput)
{
    const Outcome outcome = run("--version");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "orbshift " ORBSHIFT_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ProgramCommandLine, ABadScriptLineIsNamedAndEndsTheRunWithStatusTwo)
{
    const Outcome outcome = run("--headless --script - " + home, "tap 10 10\n\nwait soon\n");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "orbshift: standard input line 3: expected \"wait MS\" with MS a whole "
                           "number of milliseconds\n");
}

void expectNoWindowLine(const Outcome& outcome)
{
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("orbshift: cannot open a window: Orbshift needs a graphical "
                                "session (an X11 or Wayland desktop) and none can be reached",
                                0),
              0u)
        << outcome.err;
    EXPECT_NE(outcome.err.find("; to run it without a window, use --headless\n"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

TEST_F(ProgramCommandLine, NoDisplayIsOneLineAndStatusOne) { expectNoWindowLine(run(home)); }

// Every driver SDL has is tried, Wayland's library included, which has a
// line of its own to say when it has no runtime folder to look in.
TEST_F(ProgramCommandLine, NoDisplayNorRuntimeFolderIsOneLineWithSdlsOwnDrivers)
{
    if (std::filesystem::exists("/dev/dri")) {
        GTEST_SKIP() << "a graphics device is here, on which SDL may open a screen";
    }
    expectNoWindowLine(
        run(home, "",
            "-u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u WAYLAND_SOCKET DISPLAY="));
}

TEST_F(ProgramCommandLine, AHeadlessRunWritesItsScreenshot)
{
    const std::string shot = folder + "/shot.png";
    const Outcome outcome = run("--headless " + home + " --screenshot " + shot, "wait 2000\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    std::ifstream file(shot, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(ProgramCommandLine, AScreenshotThatCannotBeWrittenIsStatusOne)
{
    const Outcome outcome =
        run("--headless " + home + " --screenshot " + folder + "/missing/shot.png");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind(
                  "orbshift: cannot write the screenshot " + folder + "/missing/shot.png: ", 0),
              0u)
        << outcome.err;
}

}  // namespace
