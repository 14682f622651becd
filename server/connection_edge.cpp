#include "server/connection_edge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "server/rate_limit.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// What a connection's thread knows of the connection it serves.
struct ConnectionState {
    bool closeAfterAnswer = false;
};
thread_local ConnectionState* currentConnection = nullptr;

// Milliseconds until `deadline`, 0 once it passed, for poll.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60 * 60 * 1000));
}

std::string socketAddress(const sockaddr_storage& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// A connection's bytes, read against the deadline of the part of the
// request being read: its headers, then its body.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int socket, const EdgeLimits& limits, int wake,
                   const std::atomic<bool>& stopping)
        : socket_(socket), limits_(limits), wake_(wake), stopping_(stopping)
    {
    }

    void beginRequest()
    {
        inHeaders_ = true;
        headerBytes_ = 0;
        endMatched_ = 0;
        readDeadline_ = Clock::now() + limits_.headerDeadline;
        writeDeadline_.reset();
    }

    // Whether the next request's bytes come within the keep-alive wait.
    bool awaitRequest()
    {
        return begin_ < end_ || waitFor(POLLIN, Clock::now() + limits_.keepAliveIdle);
    }

    // Whether a read failed: the connection is done with.
    bool broken() const { return broken_; }

    bool is_readable() const override { return begin_ < end_ || waitFor(POLLIN, readDeadline_); }
    bool is_writable() const override { return true; }

    ssize_t read(char* destination, std::size_t size) override
    {
        if (begin_ == end_ && !fill()) {
            broken_ = true;
            return -1;
        }
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(destination, buffer_ + begin_, count);
        begin_ += count;
        if (inHeaders_ && !noteHeaderBytes(destination, count)) {
            broken_ = true;
            return -1;
        }
        return static_cast<ssize_t>(count);
    }

    // Nothing is answered to a request cut short (at its deadline or by a
    // stop): the library would call it a bad request.
    ssize_t write(const char* source, std::size_t size) override
    {
        if (broken_) {
            return -1;
        }
        if (!writeDeadline_) {
            writeDeadline_ = Clock::now() + limits_.writeDeadline;
        }
        if (!waitFor(POLLOUT, *writeDeadline_, false)) {
            return -1;
        }
        return send(socket_, source, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        ip = socketAddress(address, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        ip = socketAddress(address, port);
    }

    socket_t socket() const override { return socket_; }

private:
    // Counts the headers' bytes up to the blank line that ends them, where
    // the body's deadline starts; false when they are too many.
    bool noteHeaderBytes(const char* bytes, std::size_t count)
    {
        static constexpr char End[] = "\r\n\r\n";
        for (std::size_t i = 0; i < count && inHeaders_; ++i) {
            ++headerBytes_;
            endMatched_ = bytes[i] == End[endMatched_] ? endMatched_ + 1 : (bytes[i] == '\r' ? 1 : 0);
            if (endMatched_ == 4) {
                inHeaders_ = false;
                readDeadline_ = Clock::now() + limits_.bodyDeadline;
            }
        }
        return headerBytes_ <= limits_.headerBytes;
    }

    bool fill()
    {
        if (!waitFor(POLLIN, readDeadline_)) {
            return false;
        }
        const ssize_t got = recv(socket_, buffer_, sizeof buffer_, 0);
        if (got <= 0) {
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }

    // Whether the socket is ready for `events` before `deadline`; a stop ends
    // the wait when `cutByStop`.
    bool waitFor(short events, Clock::time_point deadline, bool cutByStop = true) const
    {
        for (;;) {
            if (cutByStop && stopping_) {
                return false;
            }
            pollfd watched[2] = {{socket_, events, 0}, {wake_, POLLIN, 0}};
            const int ready = poll(watched, cutByStop ? 2 : 1, millisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0 || (cutByStop && watched[1].revents != 0)) {
                return false;
            }
            return (watched[0].revents & (events | POLLHUP | POLLERR)) != 0;
        }
    }

    const int socket_;
    const EdgeLimits& limits_;
    const int wake_;
    const std::atomic<bool>& stopping_;
    char buffer_[4096] = {};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool inHeaders_ = true;
    std::size_t headerBytes_ = 0;
    int endMatched_ = 0;
    Clock::time_point readDeadline_;
    std::optional<Clock::time_point> writeDeadline_;
    bool broken_ = false;
};

// Answers 503 on a connection not served, without waiting for the client.
void refuse(int socket, const char* reason)
{
    const std::string body = std::string(reason) + "\n";
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nRetry-After: 5\r\nConnection: close\r\n\r\n" + body;
    // What the client already sent is read first: closing on unread bytes
    // would reset the connection and lose the answer.
    char discard[4096];
    while (recv(socket, discard, sizeof discard, MSG_DONTWAIT) > 0) {
    }
    send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket, SHUT_WR);
}

// After an answer given before the request's body was read, the rest of
// the body is read and dropped for a moment so that the client sees the
// answer rather than a reset connection.
void lingerOver(int socket)
{
    ::shutdown(socket, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(1);
    char discard[4096];
    std::size_t dropped = 0;
    while (dropped < 1024 * 1024) {
        pollfd watched = {socket, POLLIN, 0};
        if (poll(&watched, 1, millisecondsUntil(until)) <= 0) {
            return;
        }
        const ssize_t got = recv(socket, discard, sizeof discard, 0);
        if (got <= 0) {
            return;
        }
        dropped += static_cast<std::size_t>(got);
    }
}

}  // namespace

bool AddressSlots::take(const std::string& key)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    int& open = open_[key];
    if (perAddress_ > 0 && open >= perAddress_) {
        if (open == 0) {
            open_.erase(key);
        }
        return false;
    }
    ++open;
    return true;
}

void AddressSlots::give(const std::string& key)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = open_.find(key);
    if (it != open_.end() && --it->second <= 0) {
        open_.erase(it);
    }
}

// Connections are let in on the accepting thread itself (the server's
// process_and_close_socket), which hands those it takes to the pool: none
// waits in a queue for a thread.
class EdgeServer::Queue final : public httplib::TaskQueue {
public:
    explicit Queue(int threads) : pool(static_cast<std::size_t>(threads)) {}

    void enqueue(std::function<void()> admit) override { admit(); }
    void shutdown() override { pool.shutdown(); }

    httplib::ThreadPool pool;
};

EdgeServer::EdgeServer(const EdgeLimits& limits)
    : limits_(limits), slots_(limits.perAddress), wake_(eventfd(0, EFD_CLOEXEC))
{
    new_task_queue = [this] {
        queue_ = new Queue(std::max(1, limits_.connections));
        return queue_;
    };
}

EdgeServer::~EdgeServer()
{
    if (wake_ >= 0) {
        close(wake_);
    }
}

void EdgeServer::shutdown()
{
    stopping_ = true;
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // The eventfd's count cannot overflow from one write: nothing to do.
    }
    stop();
}

void EdgeServer::closeAfterAnswer()
{
    if (currentConnection != nullptr) {
        currentConnection->closeAfterAnswer = true;
    }
}

bool EdgeServer::process_and_close_socket(socket_t socket)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length);
    int port = 0;
    std::string key = addressKey(socketAddress(peer, port));
    if (open_ >= std::max(1, limits_.connections)) {
        refuse(socket, "the server is busy; try again in a few seconds");
    } else if (!slots_.take(key)) {
        refuse(socket, "too many connections from this address");
    } else {
        ++open_;
        queue_->pool.enqueue([this, socket, key = std::move(key)] {
            serve(socket);
            // Given back before the client sees the end, which it may answer
            // with its next connection.
            slots_.give(key);
            --open_;
            ::shutdown(socket, SHUT_RDWR);
            close(socket);
        });
        return true;
    }
    close(socket);
    return true;
}

void EdgeServer::serve(socket_t socket)
{
    DeadlineStream stream(socket, limits_, wake_, stopping_);
    ConnectionState state;
    currentConnection = &state;
    for (int served = 0; served < limits_.keepAliveRequests; ++served) {
        if (served > 0 && !stream.awaitRequest()) {
            break;
        }
        stream.beginRequest();
        const bool last = served + 1 == limits_.keepAliveRequests || stopping_;
        bool clientClosed = false;
        if (!process_request(stream, last, clientClosed, nullptr) || clientClosed || last ||
            stream.broken() || state.closeAfterAnswer) {
            break;
        }
    }
    currentConnection = nullptr;
    if (state.closeAfterAnswer) {
        lingerOver(socket);
    }
}

}  // namespace server
