// The store folder's socket: where it is, and waits on it with time limits
// and a way to stop them from another thread. Messages keep their bounds
// (sequenced packets), one message a packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

namespace device::posix {

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    std::string path;  // the socket file; empty for an abstract name
};

// <folder>/socket when the folder's real path leaves room for it, otherwise
// an abstract name made from a hash of that path. Both processes on a store
// come to the same address however they spell the folder.
bool socketAddressFor(const std::string& folder, SocketAddress& address);

// A listening socket (a stale socket file is replaced), or -1.
int listenOn(const SocketAddress& address);
// A connection to the owner, retried while it is still starting, or -1;
// the retries end early once `ownerGone` (when given) says it has ended.
int connectTo(const SocketAddress& address, int timeoutMs,
              const std::function<bool()>& ownerGone = nullptr);
// Whether the peer runs as the same user as this process.
bool sameUser(int connection);

enum class Wait { Ready, TimedOut, Stopped };
// Waits until `fd` can be read, `timeoutMs` pass (-1: no limit), or
// `stopFd` becomes readable (-1: none).
Wait waitReadable(int fd, int stopFd, int timeoutMs);
// Waits (as waitReadable) for the next message and reads it whole; false
// when none came, the peer hung up, or it was longer than `limit`.
bool receivePacket(int fd, int stopFd, std::vector<std::uint8_t>& bytes, std::size_t limit,
                   int timeoutMs);
// Sends one message without waiting, never raising SIGPIPE.
bool sendPacket(int fd, const std::vector<std::uint8_t>& bytes);

}  // namespace device::posix
