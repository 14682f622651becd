/*
 * Finds a Unix socket address for a store folder, opens either end of it, and moves whole messages
 * with bounded waits. An owner passes the address to listenOn and a client passes it to connectTo,
 * so both must derive it identically. Reading goes through waitReadable, which also watches a stop
 * descriptor, and then a receive that doesn't block. No state is kept between calls: descriptors
 * returned here belong to the caller, who closes them.
 */
#include "platform/host/posix/socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace device::posix {

namespace {

constexpr int ConnectRetryMs = 20;

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : text) {
        // The cast keeps bytes above 127 from being sign-extended; the product wraps modulo 2^64.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
    return hash;
}

}  // namespace

bool socketAddressFor(const std::string& folder, SocketAddress& address)
{
    // realpath needs an existing folder and allocates its result, hence the free below.
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        return false;
    }
    std::string real = resolved;
    std::free(resolved);
    address = SocketAddress{};
    address.address.sun_family = AF_UNIX;
    std::string path = real + "/socket";
    // Strictly less, because the terminating zero must fit too: with 108 bytes, the longest path
    // is 107.
    if (path.size() < sizeof address.address.sun_path) {
        std::memcpy(address.address.sun_path, path.c_str(), path.size() + 1);
        address.path = path;
        address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return true;
    }
    char name[40];
    int length = std::snprintf(name, sizeof name, "orbshift-%016llx",
                               static_cast<unsigned long long>(fnv1a(real)));
    // An abstract name starts with a zero byte and has no file.
    std::memcpy(address.address.sun_path + 1, name, static_cast<std::size_t>(length));
    // Every counted byte belongs to an abstract name, so the length stops after the zero byte and
    // the 25 characters (9 of prefix, 16 hex digits).
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                            static_cast<std::size_t>(length));
    return true;
}

int listenOn(const SocketAddress& address)
{
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // bind fails on an existing file even when nobody listens there.
    if (!address.path.empty()) {
        ::unlink(address.path.c_str());
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectTo(const SocketAddress& address, int timeoutMs, const std::function<bool()>& ownerGone)
{
    // Counts only the sleeps: a timeout of 1000 allows 51 attempts, at 0, 20, ... 1000.
    for (int waited = 0;; waited += ConnectRetryMs) {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) ==
            0) {
            return fd;
        }
        // Read before close, which may change errno. No file yet, or nobody listening, is worth a
        // retry.
        bool starting = errno == ENOENT || errno == ECONNREFUSED;
        ::close(fd);
        if (!starting || waited >= timeoutMs || (ownerGone && ownerGone())) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ConnectRetryMs));
    }
}

bool sameUser(int connection)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::getuid();
}

Wait waitReadable(int fd, int stopFd, int timeoutMs)
{
    pollfd watched[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // A fixed deadline, so that interrupted polls don't extend the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Clamped at 0, since poll takes a negative timeout as no limit.
            left = static_cast<int>(std::max<long long>(0, remaining.count()));
        }
        int ready = ::poll(watched, stopFd >= 0 ? 2 : 1, left);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A poll error other than an interruption also ends up here as TimedOut.
        if (ready <= 0) {
            return Wait::TimedOut;
        }
        // Stopping wins when both descriptors are ready.
        if (stopFd >= 0 && watched[1].revents != 0) {
            return Wait::Stopped;
        }
        return Wait::Ready;
    }
}

bool receivePacket(int fd, int stopFd, std::vector<std::uint8_t>& bytes, std::size_t limit,
                   int timeoutMs)
{
    if (waitReadable(fd, stopFd, timeoutMs) != Wait::Ready) {
        return false;
    }
    // The spare byte exposes oversized packets, which recv cuts to the buffer: with a limit of 10,
    // a packet of 15 yields 11 and is refused.
    bytes.resize(limit + 1);
    for (;;) {
        ssize_t got = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || static_cast<std::size_t>(got) > limit) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(got));
        return true;
    }
}

bool sendPacket(int fd, const std::vector<std::uint8_t>& bytes)
{
    for (;;) {
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // A full send buffer gives -1, so the result is false rather than a wait.
        return sent == static_cast<ssize_t>(bytes.size());
    }
}

}  // namespace device::posix
