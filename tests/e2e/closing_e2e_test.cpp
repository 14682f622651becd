// The program as a user runs it, around the moments it starts and closes: a
// second start while the first closes, two starts at once, an owner that
// cannot answer, and closing signals early in the start. The races run many
// rounds at random moments; each round has generous bounds on time and
// none of them is asserted, so a loaded machine only makes them slower.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"

// POSIX has the program declare it.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto Patience = 60s;  // for one program to do what a round asks, or to reach its main

// Starts a new game, lets a moment pass and closes: a run whose saved
// record holds a game in progress.
constexpr const char* NewGameScript =
    "wait 500\ntap 20 307\nwait 300\ntap 30 193\nwait 1000\nclose\n";

std::string readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One run of the program, its standard output and error kept in files of
// the scratch folder.
class ProgramRun {
public:
    ProgramRun(const std::string& scratch, const std::string& name,
               std::vector<std::string> arguments)
        : out(scratch + "/" + name + ".out"), err(scratch + "/" + name + ".err")
    {
        arguments.insert(arguments.begin(), ORBSHIFT_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid, ORBSHIFT_PROGRAM, &files, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
    }
    ~ProgramRun()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void signal(int number) const { kill(pid, number); }
    // Whether the program catches SIGTERM: it has reached its main.
    bool catchesSignals() const
    {
        std::ifstream file("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                return (caught & (1ull << (SIGTERM - 1))) != 0;
            }
        }
        return false;
    }
    // Waits for the end, killing the program when Patience runs out; the
    // wait status, or -1 for a program that had to be killed.
    int finish()
    {
        const auto deadline = Clock::now() + Patience;
        while (!ended && Clock::now() < deadline) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) {
                std::this_thread::sleep_for(2ms);
            }
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = true;
            return -1;
        }
        return status;
    }
    bool started() const { return pid > 0; }
    std::string output() const { return readWhole(out); }
    std::string errors() const { return readWhole(err); }

private:
    std::string out;
    std::string err;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
};

bool exitedCleanly(int status)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first program: the SDL host on its dummy drivers, waiting for input.
std::vector<std::string> windowed(const std::string& home) { return {"--home", home}; }

std::vector<std::string> headless(const std::string& home, const std::string& script)
{
    return {"--headless", "--trace", "--home", home, "--script", script};
}

std::string writeScript(const std::string& folder, const char* text)
{
    std::string path = folder + "/script.txt";
    std::ofstream(path) << text;
    return path;
}

// Waits until the first program holds its store and listens on its socket.
bool ownsStore(const std::string& home)
{
    const auto deadline = Clock::now() + Patience;
    while (Clock::now() < deadline) {
        if (access((home + "/socket").c_str(), F_OK) == 0) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

bool holdsAGame(const std::string& home)
{
    bool found = false;
    bool keyExists = false;
    const e2e::Record record = e2e::readRecord(home, found, keyExists);
    return found && record[record::RoundAttempts] != 0;
}

// What became of starts on a store another program owned.
struct Tally {
    int leftAtOnce = 0;  // it found the owner's window and brought it forward
    int ranAsOwner = 0;  // it played as the store's owner
    int unsaved = 0;     // it played, and what it played is lost
    int failed = 0;      // it crashed, hung or ended with an error status
    std::vector<std::string> notes;

    // Counts a run once it has ended; true when it played as the owner.
    bool count(ProgramRun& run)
    {
        const int status = run.finish();
        const std::string errors = run.errors();
        const bool played = run.output().find("game seed") != std::string::npos;
        if (!exitedCleanly(status)) {
            ++failed;
            notes.push_back("status " + std::to_string(status) + ": " + errors);
        } else if (!errors.empty()) {
            ++unsaved;
            notes.push_back(errors);
        } else if (played) {
            ++ranAsOwner;
            return true;
        } else {
            ++leftAtOnce;
        }
        return false;
    }
    // Once every program of the round has ended (reading the store takes
    // its lock): an owner that played saved its game.
    void checkStore(const std::string& home, bool ownerPlayed)
    {
        if (ownerPlayed && !holdsAGame(home)) {
            ++unsaved;
            notes.push_back("an owner's game is not in the store");
        }
    }
    std::string summary(int rounds) const
    {
        std::ostringstream text;
        text << rounds << " rounds: " << leftAtOnce << " left at once, " << ranAsOwner
             << " ran as the owner, " << unsaved << " played unsaved, " << failed << " failed";
        for (const std::string& note : notes) {
            text << "\n  " << note;
        }
        return text.str();
    }
};

// A round's folders: the store and a script that plays a new game.
struct RoundFolders {
    e2e::StoreFolder scratch;
    std::string home = scratch.path + "/home";
    std::string script = writeScript(scratch.path, NewGameScript);
};

class Closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Not the user's window settings.
        setenv("XDG_CONFIG_HOME", (::testing::TempDir() + "closing_e2e_config").c_str(), 1);
        const unsigned seed = std::random_device{}();
        random.seed(seed);
        RecordProperty("seed", static_cast<int>(seed));
        std::printf("random seed %u\n", seed);
    }
    int upTo(int largest) { return std::uniform_int_distribution<int>(0, largest)(random); }

    std::mt19937 random;
};

// The first program is asked to close (SIGTERM) while a second starts: the
// second either finds the first still showing its window, or waits for it
// to let the store go and plays as its owner.
TEST_F(Closing, AStartWhileTheFirstClosesFindsItOrRunsAsTheOwner)
{
    constexpr int Rounds = 40;
    Tally tally;
    for (int round = 0; round < Rounds; ++round) {
        const RoundFolders folders;
        ProgramRun first(folders.scratch.path, "first", windowed(folders.home));
        ASSERT_TRUE(first.started() && ownsStore(folders.home)) << "round " << round;
        // The second start takes about as long to look for a window as the
        // first takes to close: the signal comes up to 40 ms before or after it.
        const auto offset = std::chrono::microseconds(upTo(80000) - 40000);
        if (offset.count() >= 0) {
            first.signal(SIGTERM);
            std::this_thread::sleep_for(offset);
        }
        ProgramRun second(folders.scratch.path, "second", headless(folders.home, folders.script));
        if (offset.count() < 0) {
            std::this_thread::sleep_for(-offset);
            first.signal(SIGTERM);
        }
        const bool played = tally.count(second);
        const int status = first.finish();
        EXPECT_TRUE(exitedCleanly(status))
            << "round " << round << ": the first ended with " << status;
        tally.checkStore(folders.home, played);
    }
    std::printf("%s\n", tally.summary(Rounds).c_str());
    EXPECT_EQ(tally.unsaved + tally.failed, 0) << tally.summary(Rounds);
}

// Two headless programs started together on one store: one owns it, the
// other finds its window or plays after it as the owner; both end cleanly.
TEST_F(Closing, TwoStartsTogetherNeverPlayUnsaved)
{
    constexpr int Rounds = 50;
    Tally tally;
    for (int round = 0; round < Rounds; ++round) {
        const RoundFolders folders;
        ProgramRun one(folders.scratch.path, "one", headless(folders.home, folders.script));
        ProgramRun other(folders.scratch.path, "other", headless(folders.home, folders.script));
        const bool onePlayed = tally.count(one);
        const bool otherPlayed = tally.count(other);
        EXPECT_TRUE(onePlayed || otherPlayed) << "round " << round << ": neither played";
        tally.checkStore(folders.home, onePlayed || otherPlayed);
    }
    std::printf("%s\n", tally.summary(Rounds).c_str());
    EXPECT_EQ(tally.leftAtOnce + tally.ranAsOwner, 2 * Rounds) << tally.summary(Rounds);
}

// An owner that is alive but never answers (stopped): after the wait the
// second says so on standard error and plays on unsaved.
TEST_F(Closing, AStartBesideAStoppedOwnerSaysItPlaysUnsaved)
{
    e2e::StoreFolder scratch;
    const std::string home = scratch.path + "/home";
    const std::string script = writeScript(scratch.path, "wait 500\nclose\n");
    ProgramRun first(scratch.path, "first", windowed(home));
    ASSERT_TRUE(first.started() && ownsStore(home));
    first.signal(SIGSTOP);
    ProgramRun second(scratch.path, "second", headless(home, script));
    const int status = second.finish();
    EXPECT_TRUE(exitedCleanly(status)) << "status " << status << ": " << second.errors();
    EXPECT_EQ(second.errors(), "orbshift: another orbshift owns " + home +
                                   " and does not answer; nothing of this run will be saved\n");
    first.signal(SIGCONT);
    first.signal(SIGTERM);
    EXPECT_TRUE(exitedCleanly(first.finish()));
}

// A process that holds the store's lock and has no channel at all, until
// it is destroyed.
class SilentOwner {
public:
    explicit SilentOwner(const std::string& home)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(release[1]);
            const int lock = open((home + "/lock").c_str(), O_RDWR | O_CREAT, 0600);
            char byte = flock(lock, LOCK_EX) == 0 ? 1 : 0;
            (void)!write(ready[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        char byte = 0;
        holding = read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
        close(ready[1]);
    }
    ~SilentOwner() { letGo(); }
    // Ends the process, and with it its lock.
    void letGo()
    {
        if (pid > 0) {
            close(release[1]);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

    bool holding = false;

private:
    int release[2] = {-1, -1};
    pid_t pid = -1;
};

struct ToldRun {
    driver::RunResult result;
    std::string errors;
};

// Runs the game on `home` until a box with OK tells the player something
// before the title shows, answers it, and closes at the title.
ToldRun runUntilTold(const std::string& home)
{
    ::testing::internal::CaptureStderr();
    driver::RunResult result = driver::runProgram(
        e2e::gameProgram(),
        {{"told", [] { return e2e::dialogUp() && e2e::showsControl(IDOK) && !e2e::titleUp(); },
          e2e::tapControl(IDOK)},
         {"title", e2e::titleUp, driver::close()}},
        {home});
    return {std::move(result), ::testing::internal::GetCapturedStderr()};
}

// The same in the window: before the program shows its own, a box with OK
// tells the player; the game comes up once it is closed.
TEST_F(Closing, AnOwnerThatNeverAnswersIsToldInTheWindow)
{
    e2e::StoreFolder home;
    SilentOwner owner(home.path);
    ASSERT_TRUE(owner.holding);
    const auto [result, errors] = runUntilTold(home.path);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(errors.find("does not answer; nothing of this run will be saved"), std::string::npos)
        << errors;
}

// Closing signals early in the start, from the moment main runs (as soon as
// it catches them) to 50 ms later, on both hosts: each ends in the ordinary
// close, the state saved, and exit status 0.
TEST_F(Closing, EarlySignalsEndInTheOrdinaryClose)
{
    constexpr int RoundsPerHost = 40;
    constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
    int failures = 0;
    std::ostringstream notes;
    for (const bool windowedHost : {true, false}) {
        for (int round = 0; round < RoundsPerHost; ++round) {
            e2e::StoreFolder scratch;
            const std::string home = scratch.path + "/home";
            // The demo for weeks of virtual time: minutes of real time.
            const std::string script = writeScript(scratch.path, "tap 30 275\nwait 4294967294\n");
            ProgramRun run(scratch.path, "early",
                           windowedHost ? windowed(home) : headless(home, script));
            const auto deadline = Clock::now() + Patience;
            bool caught = false;
            while (run.started() && !(caught = run.catchesSignals()) && Clock::now() < deadline) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(upTo(50000)));
            const int signal = Signals[upTo(2)];
            run.signal(signal);
            const int status = run.finish();
            bool found = false;
            bool keyExists = false;
            e2e::readRecord(home, found, keyExists);
            if (!caught || !exitedCleanly(status) || !found) {
                ++failures;
                notes << "\n  " << (windowedHost ? "windowed" : "headless") << " signal " << signal
                      << (caught ? "" : ", never caught") << ": status " << status
                      << (found ? "" : ", nothing saved") << ": " << run.errors();
            }
        }
    }
    std::printf("%d early signals: %d failed%s\n", 2 * RoundsPerHost, failures,
                notes.str().c_str());
    EXPECT_EQ(failures, 0) << notes.str();
}

// An owner that lets the store go while the second waits: the second reads
// it anew as its owner, and tells the player what it found damaged there.
TEST_F(Closing, TakingOverADamagedStoreTellsThePlayer)
{
    e2e::StoreFolder home;
    std::ofstream(home.path + "/registry") << "not a store";
    SilentOwner owner(home.path);
    ASSERT_TRUE(owner.holding);
    std::thread closing([&owner] {
        std::this_thread::sleep_for(1500ms);
        owner.letGo();
    });
    const auto [result, errors] = runUntilTold(home.path);
    closing.join();
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(errors.find("is damaged"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("does not answer"), std::string::npos) << errors;
    bool found = false;
    bool keyExists = false;
    e2e::readRecord(home.path, found, keyExists);
    EXPECT_TRUE(found) << "the second saved as the owner";
}

}  // namespace
