// The server on a PostgreSQL of the test's own that freezes and restarts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

using Clock = std::chrono::steady_clock;

// What a command wrote, its last newline dropped.
std::string output(const std::string& command)
{
    // Standard output is the result here and no exit status is checked, so a command that printed
    // nothing comes back as an empty string, which the tests look for.
    std::string text = runCommand(command).output;
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// A cluster started for one test, stopped and removed after it.
class OwnCluster {
public:
    OwnCluster()
        : folder_(std::filesystem::temp_directory_path() /
                  ("orbshift-outage-" + std::to_string(getpid())))
    {
        // What the start command prints becomes the connection string. A constructor cannot stop a
        // test with ASSERT, so each test first checks that the string is not empty.
        conninfo_ = output(std::string(ORBSHIFT_POSTGRES_CLUSTER) + " start '" + folder_ + "'");
        // The first line of this file names the directory that holds data/, which restart() and
        // postmasterPid() build their paths from.
        std::ifstream path(folder_ + "/cluster");
        std::getline(path, cluster_);
    }
    ~OwnCluster()
    {
        // Runs even when an ASSERT leaves the test early, because the cluster is a member of the
        // fixture.
        output(std::string(ORBSHIFT_POSTGRES_CLUSTER) + " stop '" + folder_ + "'");
    }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    const std::string& conninfo() const { return conninfo_; }

    // SIGSTOP or SIGCONT to the server and every process it started.
    void signalAll(int signal) const
    {
        // The postmaster is signalled before its children, so that once stopped it cannot fork a
        // new one while /proc is being walked.
        const pid_t postmaster = postmasterPid();
        ::kill(postmaster, signal);
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            // Skips entries of /proc that are not processes, and processes that ended during the
            // walk.
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
                continue;
            }
            // The command name stands in parentheses and may itself hold spaces or a ')', so
            // parsing starts after the last one. From "812 (postgres) S 790 ..." this leaves "S
            // 790 ...", giving state S and parent 790.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == postmaster) {
                ::kill(std::stoi(entry.path().filename()), signal);
            }
        }
    }

    void restart() const
    {
        // pg_ctl refuses to run as root, so a root test run drops to nobody first.
        const std::string asOwner =
            geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups -- " : "";
        // Fast mode ends open sessions instead of waiting for clients to leave, and -w returns
        // only once the restart has finished or failed, so later requests do not race the startup.
        output(asOwner + ORBSHIFT_POSTGRES_BIN "/pg_ctl -D '" + cluster_ +
               "/data' -m fast -w -s restart > /dev/null 2>&1");
    }

private:
    pid_t postmasterPid() const
    {
        // The first line of postmaster.pid is the process id. It is read anew on each call because
        // a restart changes it.
        std::ifstream file(cluster_ + "/data/postmaster.pid");
        pid_t pid = 0;
        file >> pid;
        return pid;
    }

    std::string folder_;
    std::string cluster_;
    std::string conninfo_;
};

int tableStatus(httplib::Client& client)
{
    const auto result = client.Get("/api/tables?level=0");
    // 0 stands for no HTTP answer at all, which no expected status can match.
    return result ? result->status : 0;
}

class DatabaseOutage : public ::testing::Test {
protected:
    OwnCluster cluster;
};

TEST_F(DatabaseOutage, AFrozenDatabaseIsAnswered503WithinTheStatementTimeout)
{
    ASSERT_FALSE(cluster.conninfo().empty());
    TestDatabase database(cluster.conninfo());
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    auto client = server.client();
    ASSERT_EQ(tableStatus(client), 200);
    cluster.signalAll(SIGSTOP);
    const auto start = Clock::now();
    const int frozen = tableStatus(client);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Thawed before any result is checked, since stopped processes could neither serve the last
    // read nor shut down at teardown.
    cluster.signalAll(SIGCONT);
    EXPECT_EQ(frozen, 503);
    EXPECT_LT(seconds, 7.0);
    EXPECT_EQ(tableStatus(client), 200);
    EXPECT_EQ(server.terminate(), 0);
}

TEST_F(DatabaseOutage, ARestartedDatabaseCostsNoRequestA503)
{
    ASSERT_FALSE(cluster.conninfo().empty());
    TestDatabase database(cluster.conninfo());
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    // Several connections in the pool, all of them stale after the restart.
    const auto inParallel = [&](int clients, std::uint32_t from) {
        // Sized up front so that each thread writes only its own element, which needs no lock.
        std::vector<int> statuses(static_cast<std::size_t>(clients));
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            // c is captured by value because the loop goes on changing it while the threads run.
            threads.emplace_back([&, c] {
                auto client = server.client();
                const auto result = client.Post(
                    "/api/submissions",
                    "{\"name\":\"n" + std::to_string(from + c) + "\",\"code\":\"" +
                        code(0, from + static_cast<std::uint32_t>(c)) + "\"}",
                    "application/json");
                statuses[static_cast<std::size_t>(c)] = result ? result->status : 0;
            });
        }
        for (auto& thread : threads) thread.join();
        return statuses;
    };
    EXPECT_EQ(inParallel(6, 100), std::vector<int>(6, 200));
    cluster.restart();
    // Starting from 200 gives the names n200 to n205, so none repeats the n100 to n105 of the
    // first round.
    EXPECT_EQ(inParallel(6, 200), std::vector<int>(6, 200));
    auto client = server.client();
    EXPECT_EQ(tableStatus(client), 200);
}

}  // namespace
}  // namespace contest_test
