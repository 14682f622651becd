// The server's edge end to end: clients that send slowly, hold many
// connections or declare huge bodies, against the real program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace contest_test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection written by hand, as a slow or hostile client writes it.
class RawConnection {
public:
    // Connects to `server` from the loopback address `from`.
    RawConnection(const ServerProcess& server, const char* from)
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        inet_pton(AF_INET, server.host().c_str(), &remote.sin_addr);
        // A failed bind skips the connect, so connected() is true only when both worked.
        connected_ = bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     connect(socket_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() { close(socket_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    bool send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result. Without it
        // SIGPIPE would end the test program, as the trickling below keeps writing to connections
        // already refused.
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Whether the server closed the connection within `wait`; what it sent
    // before is kept in answer().
    bool closedWithin(std::chrono::milliseconds wait)
    {
        // One fixed deadline for the whole call, so a server that keeps sending bytes cannot
        // stretch the wait.
        const auto until = Clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd watched = {socket_, POLLIN, 0};
            // Clamped at 0 because poll takes a negative timeout as no limit. With no time left it
            // still picks up what has already arrived.
            if (poll(&watched, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) {
                return false;
            }
            char bytes[4096];
            const ssize_t got = recv(socket_, bytes, sizeof bytes, 0);
            // 0 is an orderly close and -1 an error such as a reset; both count as closed.
            if (got <= 0) {
                return true;
            }
            answer_.append(bytes, static_cast<std::size_t>(got));
        }
    }

    const std::string& answer() const { return answer_; }

private:
    int socket_ = -1;
    bool connected_ = false;
    std::string answer_;
};

// The longest time a table took to come, asked every 100 ms for `during`.
double slowestTableRead(const ServerProcess& server, std::chrono::seconds during)
{
    httplib::Client client(server.host(), server.port());
    client.set_interface("127.0.0.2");
    double slowest = 0;
    const auto until = Clock::now() + during;
    while (Clock::now() < until) {
        const auto start = Clock::now();
        const auto result = client.Get("/api/tables?level=0");
        // A failed read or another status counts as 99 seconds, far above any bound a test sets,
        // so it cannot pass for a fast answer.
        slowest = std::max(slowest, result && result->status == 200 ? secondsSince(start) : 99.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return slowest;
}

class ContestEdge : public ::testing::Test {
protected:
    // As a fixture member it outlives the ServerProcess that each test creates as a local.
    TestDatabase database;
};

TEST_F(ContestEdge, SlowClientsAreCutAtTheirDeadlinesWhileAnotherAddressIsServed)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    // 64 connections from one address: 8 are served (slowly), the rest are
    // told at once that the address holds too many.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server, "127.0.0.1"));
        ASSERT_TRUE(slow.back()->connected());
        // Even connections stop inside the headers, with no blank line to end them. Odd ones
        // finish the headers but send 1 of the 100 body bytes they declare.
        slow.back()->send(i % 2 == 0 ? "GET / HTTP/1.1\r\n"
                                     : "POST /api/submissions HTTP/1.1\r\nHost: a\r\n"
                                       "Content-Length: 100\r\n\r\n{");
    }
    const auto start = Clock::now();
    std::atomic<bool> done{false};
    // One header line every 4 s, and a body trickled a byte a second.
    std::thread trickle([&] {
        // The thread only sends and the main thread only receives, so answer() is touched by one
        // thread, and the vector itself does not change until the join.
        for (int second = 1; !done; ++second) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            for (std::size_t i = 0; i < slow.size(); ++i) {
                // Odd connections get a byte every second, even ones a header line at seconds 4,
                // 8, 12 and so on.
                if (i % 2 == 1 || second % 4 == 0) {
                    slow[i]->send(i % 2 == 0 ? "X-Slow: 1\r\n" : "\"");
                }
            }
        }
    });
    const double slowest = slowestTableRead(server, std::chrono::seconds(3));
    int refused = 0;
    for (auto& connection : slow) {
        // A millisecond is enough, as the table reads have already given the refusals 3 seconds to
        // arrive. rfind with position 0 tests only whether the answer starts with the text.
        if (connection->closedWithin(std::chrono::milliseconds(1)) &&
            connection->answer().rfind("HTTP/1.1 503", 0) == 0) {
            ++refused;
        }
    }
    std::vector<double> cutAfter;
    for (auto& connection : slow) {
        // An empty answer marks a connection that was not refused: 64 less the 56 refusals leaves
        // 8.
        if (connection->answer().empty()) {
            EXPECT_TRUE(connection->closedWithin(std::chrono::seconds(15)));
            // Connections are waited for in turn, so this is when the cut was noticed. One that
            // closed while an earlier one was awaited gets the later time.
            cutAfter.push_back(secondsSince(start));
        }
    }
    // Set before the join, or the loop would never end. The join in turn comes before the ASSERT
    // below, because returning with a joinable thread would terminate the program.
    done = true;
    trickle.join();
    EXPECT_LT(slowest, 0.25);
    EXPECT_EQ(refused, 56);
    ASSERT_EQ(cutAfter.size(), 8U);
    for (const double seconds : cutAfter) {
        EXPECT_GT(seconds, 8.0);
        EXPECT_LT(seconds, 13.0);
    }
}

TEST_F(ContestEdge, ABodyDeclaredOverTheLimitIsRefusedBeforeItIsSent)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    for (const char* path : {"/api/submissions", "/contest"}) {
        RawConnection client(server, "127.0.0.1");
        const auto start = Clock::now();
        // Declares 100000000 bytes and sends none of them, so the answer can rest on the headers
        // alone.
        client.send(std::string("POST ") + path +
                    " HTTP/1.1\r\nHost: a\r\nContent-Length: 100000000\r\n\r\n");
        EXPECT_TRUE(client.closedWithin(std::chrono::seconds(3))) << path;
        EXPECT_EQ(client.answer().rfind("HTTP/1.1 413", 0), 0U) << client.answer();
        EXPECT_LT(secondsSince(start), 2.0);
    }
}

TEST_F(ContestEdge, ConnectionsBeyondTheThreadsAreAnswered503AtOnce)
{
    ServerProcess server(database, {"--threads", "4", "--per-address", "0"});
    ASSERT_TRUE(server.running());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server, "127.0.0.1"));
        // Without the closing blank line the request stays unfinished, so each of the four
        // connections keeps one of the four threads waiting.
        held.back()->send("GET / HTTP/1.1\r\n");
    }
    // Gives the server time to hand the held connections to its threads before the next one
    // arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawConnection beyond(server, "127.0.0.3");
    // This request is complete, so a refusal cannot be put down to a slow client.
    beyond.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_TRUE(beyond.closedWithin(std::chrono::seconds(2)));
    EXPECT_EQ(beyond.answer().rfind("HTTP/1.1 503", 0), 0U) << beyond.answer();
    // Destroying the connections closes their sockets, which frees the threads for the last read.
    held.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.client().Get("/api/tables?level=0")->status, 200);
}

TEST_F(ContestEdge, SigtermEndsTheServerAtOnceWhateverSlowClientsDo)
{
    ServerProcess server(database);
    ASSERT_TRUE(server.running());
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server, "127.0.0.1"));
        // One of 50 declared bytes is sent, so the server is left waiting for 49 more on every
        // connection.
        slow.back()->send("POST /api/submissions HTTP/1.1\r\nContent-Length: 50\r\n\r\n{");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    // The slow connections are still open here, so the exit cannot rely on the clients leaving
    // first.
    EXPECT_EQ(server.terminate(), 0);
    EXPECT_LT(secondsSince(start), 10.0);
}

}  // namespace
}  // namespace contest_test
