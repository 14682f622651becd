/*
 * Runs both ends of replay verification: the pool in the server and the loop in each worker
 * process, joined by a socket pair. verify borrows an idle worker, exchange sends it a length and
 * the replay's bytes, and runVerifyWorker answers with the facts encodeFacts lays out, which
 * exchange reads back under a deadline. The mutex guards only the idle list, so replays play in
 * parallel. A worker whose exchange fails is replaced, because its stream may have stopped in the
 * middle of a message.
 */
#include "server/verifier_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "server/replay_check.h"
#include "server/rules.h"
#include "store/bytes.h"

namespace server {
namespace {

constexpr int WorkerSocket = 3;
// A replay's reason is cut to this many bytes; a longer one is a broken worker.
constexpr std::size_t MaxReasonBytes = 1024;

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a write to a dead peer into an error return; without it SIGPIPE would by default end the
// process.
bool writeAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = send(socket, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads `size` bytes, waiting until `deadline` at most (forever when there is none).
bool readAll(int socket, char* data, std::size_t size,
             const std::chrono::steady_clock::time_point* deadline)
{
    while (size > 0) {
        if (deadline != nullptr) {
            // The time left is worked out anew on each pass, so the deadline bounds the whole
            // read, however many pieces it arrives in. Less than a millisecond left rounds down to
            // 0 and counts as expired.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            pollfd waiting = {socket, POLLIN, 0};
            const int ready =
                left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
        }
        const ssize_t got = recv(socket, data, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the peer closed its end, which is a failure here even when part of the data has
        // arrived.
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void appendU32(std::string& out, std::uint32_t value)
{
    BYTE field[4];
    putU32(field, value);
    out.append(reinterpret_cast<const char*>(field), sizeof field);
}

std::uint32_t u32At(const char* bytes) { return getU32(reinterpret_cast<const BYTE*>(bytes)); }

// A replay's facts on the wire: valid, level, ended, the score, the
// reason's length, the reason; the numbers little-endian.
std::string encodeFacts(const ReplayFacts& facts)
{
    std::string out;
    out += static_cast<char>(facts.valid ? 1 : 0);
    out += static_cast<char>(facts.level);
    out += static_cast<char>(facts.ended ? 1 : 0);
    appendU32(out, facts.score);
    const std::string reason = facts.reason.substr(0, MaxReasonBytes);
    appendU32(out, static_cast<std::uint32_t>(reason.size()));
    return out + reason;
}

}  // namespace

// Serves one request after another until the socket closes. Any broken request or failed answer
// ends the process with 1, which the pool sees as a failed exchange.
int runVerifyWorker()
{
    // The server ends its workers itself, once the requests in hand are answered.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    std::string replay;
    for (;;) {
        char length[4];
        if (!readAll(WorkerSocket, length, sizeof length, nullptr)) {
            return 0;  // the server closed its end
        }
        const std::uint32_t size = u32At(length);
        // Checked before the resize, so that a wrong length cannot demand a huge buffer.
        if (size > MaxReplayBytes) {
            return 1;
        }
        replay.resize(size);
        if (!readAll(WorkerSocket, replay.data(), size, nullptr)) {
            return 1;
        }
        const std::string answer = encodeFacts(verifyHere(replay));
        if (!writeAll(WorkerSocket, answer.data(), answer.size())) {
            return 1;
        }
    }
}

VerifierPool::VerifierPool(std::string program, unsigned workers, std::chrono::milliseconds limit)
    : program_(std::move(program)), limit_(limit)
{
    // At least one worker, even when 0 are asked for: with an empty pool verify would wait
    // forever.
    for (unsigned i = 0; i < std::max(1U, workers); ++i) {
        idle_.push_back(start());
    }
}

// Stops only the workers in the idle list, so no verify call may still be running: a borrowed
// worker is not in it.
VerifierPool::~VerifierPool()
{
    for (Worker& worker : idle_) {
        stop(worker);
    }
}

// Returns a worker with pid -1 when the socket pair or the fork fails. Such a worker still takes
// its place in the pool; exchange refuses it at once, and verify then tries to start another.
VerifierPool::Worker VerifierPool::start() const
{
    Worker worker;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return worker;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only what an exec needs: the worker's socket and the standard streams.
        dup2(sockets[1], WorkerSocket);
        close_range(WorkerSocket + 1, ~0U, 0);
        const char* argv[] = {program_.c_str(), WorkerOption, nullptr};
        execv(argv[0], const_cast<char* const*>(argv));
        // Reached only when the exec failed. _exit leaves without running the exit handlers and
        // stream flushes copied from the server.
        _exit(127);
    }
    // The server must not keep the worker's end open, or it would never read an end of stream when
    // the worker dies.
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        return worker;
    }
    worker.pid = pid;
    worker.socket = sockets[0];
    return worker;
}

// SIGKILL because workers ignore SIGTERM and SIGINT; waitpid then reaps the process so that no
// zombie stays. The reset to -1 makes a second stop do nothing.
void VerifierPool::stop(Worker& worker)
{
    if (worker.socket >= 0) {
        close(worker.socket);
    }
    if (worker.pid > 0) {
        kill(worker.pid, SIGKILL);
        waitpid(worker.pid, nullptr, 0);
    }
    worker = {};
}

bool VerifierPool::exchange(Worker& worker, const std::string& replay, ReplayFacts& facts) const
{
    if (worker.pid <= 0) {
        return false;
    }
    std::string request;
    appendU32(request, static_cast<std::uint32_t>(replay.size()));
    request += replay;
    if (!writeAll(worker.socket, request.data(), request.size())) {
        return false;
    }
    // One deadline covers both the head and the reason; it starts once the request is fully sent.
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    // The fixed part of encodeFacts' answer: three single bytes, the score at offset 3 and the
    // reason's length at offset 7, 3 + 4 + 4 = 11 bytes. A change to either function needs the
    // same change in the other.
    char head[11];
    if (!readAll(worker.socket, head, sizeof head, &deadline)) {
        return false;
    }
    const std::uint32_t reasonSize = u32At(head + 7);
    if (reasonSize > MaxReasonBytes) {
        return false;
    }
    std::string reason(reasonSize, '\0');
    if (!readAll(worker.socket, reason.data(), reasonSize, &deadline)) {
        return false;
    }
    // The facts are filled in only after the whole answer has arrived.
    facts.valid = head[0] != 0;
    facts.level = static_cast<std::uint8_t>(head[1]);
    facts.ended = head[2] != 0;
    facts.score = u32At(head + 3);
    facts.reason = std::move(reason);
    return true;
}

ReplayFacts VerifierPool::verify(const std::string& replay)
{
    Worker worker;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty(); });
        // The worker is taken off the list before the lock is released, so no other thread can use
        // its socket during the exchange.
        worker = idle_.back();
        idle_.pop_back();
    }
    ReplayFacts facts;
    if (!exchange(worker, replay, facts)) {
        stop(worker);
        worker = start();
        facts = {};
        facts.reason = "its verification failed or took too long";
        facts.answered = false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A worker goes back after failure too, so the pool keeps its size and each waiting thread
        // gets its turn.
        idle_.push_back(worker);
    }
    freed_.notify_one();
    return facts;
}

}  // namespace server
