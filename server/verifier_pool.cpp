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

// A replay's facts on the wire: valid, level, ended, game type, then the
// score, seed, play time and challenge, then the reason, the entry's name
// and the game's hash, each its length then its bytes; the numbers
// little-endian.
constexpr std::size_t FactsHeadSize = 4 + 4 * 4;

std::string encodeFacts(const ReplayFacts& facts)
{
    std::string out;
    out += static_cast<char>(facts.valid ? 1 : 0);
    out += static_cast<char>(facts.level);
    out += static_cast<char>(facts.ended ? 1 : 0);
    out += static_cast<char>(facts.gameType);
    for (const std::uint32_t number :
         {facts.score, facts.seed, facts.playTimeMs, facts.challengeId}) {
        appendU32(out, number);
    }
    for (const std::string& text : {facts.reason, facts.entryName, facts.gameHash}) {
        const std::string cut = text.substr(0, MaxReasonBytes);
        appendU32(out, static_cast<std::uint32_t>(cut.size()));
        out += cut;
    }
    return out;
}

void decodeFactsHead(const char* head, ReplayFacts& facts)
{
    facts.valid = head[0] != 0;
    facts.level = static_cast<std::uint8_t>(head[1]);
    facts.ended = head[2] != 0;
    facts.gameType = static_cast<std::uint8_t>(head[3]);
    facts.score = u32At(head + 4);
    facts.seed = u32At(head + 8);
    facts.playTimeMs = u32At(head + 12);
    facts.challengeId = u32At(head + 16);
}

// One text of the facts: its length, then its bytes, by `deadline`.
bool readText(int socket, std::string& text, const std::chrono::steady_clock::time_point& deadline)
{
    char length[4];
    if (!readAll(socket, length, sizeof length, &deadline)) {
        return false;
    }
    const std::uint32_t size = u32At(length);
    if (size > MaxReasonBytes) {
        return false;
    }
    text.assign(size, '\0');
    return readAll(socket, text.data(), size, &deadline);
}

}  // namespace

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
    for (unsigned i = 0; i < std::max(1U, workers); ++i) {
        idle_.push_back(start());
    }
}

VerifierPool::~VerifierPool()
{
    for (Worker& worker : idle_) {
        stop(worker);
    }
}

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
        _exit(127);
    }
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        return worker;
    }
    worker.pid = pid;
    worker.socket = sockets[0];
    return worker;
}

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
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    char head[FactsHeadSize];
    if (!readAll(worker.socket, head, sizeof head, &deadline)) {
        return false;
    }
    decodeFactsHead(head, facts);
    return readText(worker.socket, facts.reason, deadline) &&
           readText(worker.socket, facts.entryName, deadline) &&
           readText(worker.socket, facts.gameHash, deadline);
}

ReplayFacts VerifierPool::verify(const std::string& replay)
{
    Worker worker;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty(); });
        worker = idle_.back();
        idle_.pop_back();
    }
    // A worker that fails or stalls is the server's fault, not the replay's:
    // the replay is tried once more on a fresh worker before it is given up.
    ReplayFacts facts;
    bool finished = false;
    for (int tries = 0; tries < 2 && !finished; ++tries) {
        facts = {};
        finished = exchange(worker, replay, facts);
        if (!finished) {
            stop(worker);
            worker = start();
        }
    }
    if (!finished) {
        facts = {};
        facts.unfinished = true;
        facts.reason = "its verification failed or took too long";
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(worker);
    }
    freed_.notify_one();
    return facts;
}

}  // namespace server
