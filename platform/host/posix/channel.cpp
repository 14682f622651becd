// The channel to a store's owner on a POSIX system: a sequenced-packet
// socket in the store folder. The owner's thread waits for other processes,
// reads their messages and queues them for receive(), which the device
// calls from its own thread; answers go back on the same connection.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/device/system/system.h"
#include "platform/host/posix/socket.h"

namespace device::system {

namespace {

using posix::SocketAddress;

constexpr int ConnectTimeoutMs = 1000;  // the owner may have the lock but no socket yet
constexpr int QuietTimeoutMs = 2000;    // a connection quiet for longer is dropped

struct Server {
    SocketAddress address;
    std::function<void()> wake;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};  // readable once the server stops
    std::thread thread;

    std::mutex mutex;  // guards what follows
    std::deque<Message> arrived;
    int connection = -1;             // the one served now
    std::uint64_t connectionId = 0;  // the sender of its messages
};

struct Client {
    std::string folder;
    SocketAddress address;
    int connection = -1;
};

std::unique_ptr<Server> server;
Client client;

void serveConnection(Server& owner, int connection, std::uint64_t id)
{
    std::vector<std::uint8_t> bytes;
    while (posix::receivePacket(connection, owner.stopPipe[0], bytes, MaxMessageSize,
                                QuietTimeoutMs)) {
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            owner.arrived.push_back({id, std::move(bytes)});
        }
        owner.wake();
    }
}

// One connection at a time: other processes are rare and ask little.
void serve(Server* owner)
{
    while (posix::waitReadable(owner->listenFd, owner->stopPipe[0], -1) == posix::Wait::Ready) {
        int connection = ::accept4(owner->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // out of descriptors
            continue;
        }
        std::uint64_t id = 0;
        if (posix::sameUser(connection)) {
            {
                std::lock_guard<std::mutex> lock(owner->mutex);
                owner->connection = connection;
                id = ++owner->connectionId;
            }
            serveConnection(*owner, connection, id);
        }
        std::lock_guard<std::mutex> lock(owner->mutex);
        owner->connection = -1;
        ::close(connection);
    }
}

void stopServer()
{
    char byte = 0;
    while (::write(server->stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    server->thread.join();
    ::close(server->listenFd);
    ::close(server->stopPipe[0]);
    ::close(server->stopPipe[1]);
    if (!server->address.path.empty()) {
        ::unlink(server->address.path.c_str());
    }
    server.reset();
}

// A program ended by exit() while the server runs (the display library exits
// when the display's connection is lost) stops it first, so that its thread
// ends before the server goes.
void stopServerAtExit()
{
    if (server != nullptr) {
        stopServer();
    }
}

void forgetClient()
{
    if (client.connection >= 0) {
        ::close(client.connection);
    }
    client = Client{};
}

// A connection to the folder's owner, made anew when `fresh`.
int connectionTo(const std::string& folder, bool fresh, const std::function<bool()>& ownerGone)
{
    if (client.folder != folder || fresh) {
        forgetClient();
        if (!posix::socketAddressFor(folder, client.address)) {
            return -1;
        }
        client.folder = folder;
    }
    if (client.connection < 0) {
        client.connection = posix::connectTo(client.address, ConnectTimeoutMs, ownerGone);
    }
    return client.connection;
}

}  // namespace

bool openChannel(const std::string& folder, std::function<void()> wake, std::string& problem)
{
    closeChannel();
    static const bool stopsAtExit = std::atexit(stopServerAtExit) == 0;
    (void)stopsAtExit;
    auto owner = std::make_unique<Server>();
    owner->wake = std::move(wake);
    if (!posix::socketAddressFor(folder, owner->address)) {
        problem = "cannot find the real path of " + folder;
        return false;
    }
    owner->listenFd = posix::listenOn(owner->address);
    if (owner->listenFd < 0 || ::pipe2(owner->stopPipe, O_CLOEXEC) != 0) {
        problem = "cannot listen on " +
                  (owner->address.path.empty() ? "an abstract socket" : owner->address.path);
        if (owner->listenFd >= 0) {
            ::close(owner->listenFd);
        }
        return false;
    }
    server = std::move(owner);
    server->thread = std::thread(serve, server.get());
    return true;
}

void closeChannel()
{
    if (server != nullptr) {
        stopServer();
    }
    forgetClient();
}

bool receive(Message& message)
{
    if (server == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(server->mutex);
    if (server->arrived.empty()) {
        return false;
    }
    message = std::move(server->arrived.front());
    server->arrived.pop_front();
    return true;
}

void answer(std::uint64_t sender, const std::vector<std::uint8_t>& bytes)
{
    if (server == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(server->mutex);
    if (server->connection >= 0 && server->connectionId == sender) {
        posix::sendPacket(server->connection, bytes);
    }
}

bool send(const std::string& folder, const std::vector<std::uint8_t>& bytes,
          std::vector<std::uint8_t>* reply, int timeoutMs, const std::function<bool()>& ownerGone)
{
    // A connection the owner dropped (it was quiet too long) is made anew once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int connection = connectionTo(folder, attempt > 0, ownerGone);
        if (connection < 0) {
            return false;
        }
        if (posix::sendPacket(connection, bytes)) {
            if (reply == nullptr ||
                posix::receivePacket(connection, -1, *reply, MaxMessageSize, timeoutMs)) {
                return true;
            }
            break;
        }
    }
    // An answer that comes later must not be taken for the next one's.
    ::close(client.connection);
    client.connection = -1;
    return false;
}

}  // namespace device::system
