// The server's edge: the limits every connection is held to, whatever its
// client's pace. cpp-httplib serves a connection per thread; this server
// reads each request through a stream of its own, so that a request's
// headers and its body each have a deadline (not a timeout that restarts
// with every byte), an address holds at most a few connections, the
// connections beyond the threads (or the address's share) are answered 503
// at once instead of queued, and a stop cuts every connection still waiting for bytes.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace server {

struct EdgeLimits {
    int connections = 64;  // open at once, one thread each; beyond: 503
    int perAddress = 8;    // open at once from one address (IPv6: one /64); 0: no cap
    std::chrono::milliseconds headerDeadline{10000};  // from a request's start
    std::chrono::milliseconds bodyDeadline{10000};    // from its headers' end
    std::chrono::milliseconds keepAliveIdle{5000};    // for the next request
    std::chrono::milliseconds writeDeadline{10000};   // for one answer
    int keepAliveRequests = 100;                      // on one connection
    std::size_t headerBytes = 32 * 1024;              // request line and headers
};

// The open connections of each address, counted under a cap.
class AddressSlots {
public:
    explicit AddressSlots(int perAddress) : perAddress_(perAddress) {}
    // Whether `key` may open another connection; counts it when it may.
    bool take(const std::string& key);
    void give(const std::string& key);

private:
    const int perAddress_;
    std::mutex mutex_;
    std::map<std::string, int> open_;
};

class EdgeServer : public httplib::Server {
public:
    explicit EdgeServer(const EdgeLimits& limits);
    ~EdgeServer() override;
    EdgeServer(const EdgeServer&) = delete;
    EdgeServer& operator=(const EdgeServer&) = delete;

    // Stops listening and cuts every connection waiting for a request or its
    // bytes; the answers being made are still sent. Any thread may call it.
    void shutdown();

    int openConnections() const { return open_; }

    // Called from a handler: the connection closes once this answer is sent
    // (an answer given before the request's body was read).
    static void closeAfterAnswer();

private:
    class Queue;
    bool process_and_close_socket(socket_t socket) override;
    void serve(socket_t socket);

    const EdgeLimits limits_;
    AddressSlots slots_;
    std::atomic<int> open_{0};
    std::atomic<bool> stopping_{false};
    int wake_ = -1;           // an eventfd, readable once stopping
    Queue* queue_ = nullptr;  // the library's, made when it starts listening
};

}  // namespace server
