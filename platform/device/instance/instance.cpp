// One program a store. The process holding the folder's lock listens on the
// folder's socket; a thread reads what other processes ask and hands it to
// poll(), which answers on the GUI thread with the device's own windows.
// Any other process on the folder asks the owner instead of looking itself.
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/api/windows.h"
#include "platform/device/core/host_access.h"
#include "platform/device/instance/channel.h"
#include "platform/device/instance/folder_lock.h"
#include "platform/device/instance/protocol.h"
#include "platform/device/services.h"
#include "platform/host/host.h"

namespace device::instance {

namespace {

constexpr int ConnectTimeoutMs = 1000;  // the owner may have the lock but no socket yet
constexpr int RequestTimeoutMs = 2000;  // a connection quiet for longer is dropped
constexpr auto AnswerTimeout = std::chrono::milliseconds(2000);
constexpr int ReplyTimeoutMs = 3000;  // longer than the owner waits for its answer
constexpr std::size_t ProxyCount = 8;

enum class Role {
    Alone,   // no usable lock: nobody to serve or to ask
    Owner,   // holds the lock and serves the others
    Second,  // another process owns the folder
};

// Requests read by the serving thread, waiting for poll() on the GUI thread.
struct Exchange {
    std::mutex mutex;
    std::condition_variable answered;
    std::deque<std::pair<std::uint64_t, Request>> requests;  // with their sequence numbers
    std::uint64_t lastSequence = 0;
    std::uint64_t answeredSequence = 0;
    Reply reply;
    bool stopping = false;
};

struct Server {
    SocketAddress address;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};  // readable once the server stops
    std::thread thread;
    Exchange exchange;
    std::set<std::uint64_t> offered;  // windows named in replies, the only ones others may touch
    bool polling = false;             // poll() is running: a nested call returns at once
};

// A window of the owner, as this process names it.
struct Proxy {
    std::uint64_t remote = 0;
    bool used = false;
};

struct Client {
    SocketAddress address;
    std::string folder;
    int connection = -1;
    bool warned = false;
};

Role role = Role::Alone;
std::unique_ptr<Server> server;
Client client;
// Proxy handles are the slots' addresses: even, and never a window of this
// process.
alignas(8) Proxy proxies[ProxyCount];
std::size_t nextProxy = 0;

void warn(const std::string& line) { std::fprintf(stderr, "orbshift: %s\n", line.c_str()); }

// ---- the owner's serving thread ------------------------------------------

// Queues the request for poll(); for a find, waits for its answer.
Reply handOver(Server& owner, Request request)
{
    Exchange& exchange = owner.exchange;
    bool find = request.kind == Kind::Find;
    std::unique_lock<std::mutex> lock(exchange.mutex);
    std::uint64_t sequence = ++exchange.lastSequence;
    exchange.requests.emplace_back(sequence, std::move(request));
    lock.unlock();
    if (hasHost()) {
        host().wake();
    }
    if (!find) {
        return {};
    }
    lock.lock();
    exchange.answered.wait_for(lock, AnswerTimeout, [&] {
        return exchange.answeredSequence == sequence || exchange.stopping;
    });
    return exchange.answeredSequence == sequence ? exchange.reply : Reply{Answer::NoAnswer, 0};
}

void serveConnection(Server& owner, int connection)
{
    for (;;) {
        std::uint8_t head[HeadSize];
        Kind kind{};
        std::size_t bodySize = 0;
        if (!readExactly(connection, owner.stopPipe[0], head, HeadSize, RequestTimeoutMs) ||
            !decodeHead(head, kind, bodySize)) {
            return;
        }
        std::vector<std::uint8_t> body(bodySize);
        Request request;
        if (!readExactly(connection, owner.stopPipe[0], body.data(), bodySize, RequestTimeoutMs) ||
            !decodeBody(kind, body, request)) {
            return;
        }
        Reply reply = handOver(owner, std::move(request));
        std::vector<std::uint8_t> bytes = encodeReply(reply);
        if (kind == Kind::Find && !writeAll(connection, bytes.data(), bytes.size())) {
            return;
        }
    }
}

// One connection at a time: other processes are rare and ask little.
void serve(Server* owner)
{
    while (waitReadable(owner->listenFd, owner->stopPipe[0], -1) == Wait::Ready) {
        int connection = ::accept4(owner->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // out of descriptors
            continue;
        }
        if (sameUser(connection)) {
            serveConnection(*owner, connection);
        }
        ::close(connection);
    }
}

// ---- the owner's GUI thread ------------------------------------------------

Reply answerFind(const Request& request)
{
    HWND window = FindWindowW(request.className ? request.className->c_str() : nullptr,
                              request.title ? request.title->c_str() : nullptr);
    if (window == nullptr) {
        return {Answer::None, 0};
    }
    auto number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    server->offered.insert(number);
    return {Answer::Found, number};
}

void carryOut(const Request& request)
{
    auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
    if (server->offered.count(request.window) == 0 || !IsWindow(window)) {
        return;
    }
    if (request.kind == Kind::Foreground) {
        SetForegroundWindow(window);
        if (hasHost()) {
            host().raise();  // on the desktop too, not only among the device's windows
        }
    } else {
        PostMessageW(window, request.message, request.wParam, request.lParam);
    }
}

void startServer(const SocketAddress& address)
{
    server = std::make_unique<Server>();
    server->address = address;
    server->listenFd = listenOn(address);
    if (server->listenFd < 0 || ::pipe2(server->stopPipe, O_CLOEXEC) != 0) {
        std::string where = address.path.empty() ? "an abstract socket" : address.path;
        warn("cannot listen on " + where + "; a second start will not find this one");
        if (server->listenFd >= 0) {
            ::close(server->listenFd);
        }
        server.reset();
        return;
    }
    server->thread = std::thread(serve, server.get());
}

void stopServer()
{
    {
        std::lock_guard<std::mutex> lock(server->exchange.mutex);
        server->exchange.stopping = true;
    }
    server->exchange.answered.notify_all();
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

// ---- a second process --------------------------------------------------------

// Sends the request to the owner and reads its reply when one is wanted; a
// connection the owner dropped is made anew once.
bool ask(const Request& request, Reply* reply)
{
    std::vector<std::uint8_t> bytes = encodeRequest(request);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (client.connection < 0) {
            client.connection = connectTo(client.address, ConnectTimeoutMs);
        }
        if (client.connection < 0) {
            return false;
        }
        if (writeAll(client.connection, bytes.data(), bytes.size())) {
            std::uint8_t answer[ReplySize];
            return reply == nullptr ||
                   (readExactly(client.connection, -1, answer, ReplySize, ReplyTimeoutMs) &&
                    decodeReply(answer, *reply));
        }
        ::close(client.connection);
        client.connection = -1;
    }
    return false;
}

Proxy* proxyOf(HWND window)
{
    auto value = reinterpret_cast<std::uintptr_t>(window) & ~std::uintptr_t{1};
    auto first = reinterpret_cast<std::uintptr_t>(&proxies[0]);
    if (value < first || value - first >= sizeof proxies || (value - first) % sizeof(Proxy) != 0) {
        return nullptr;
    }
    Proxy& proxy = proxies[(value - first) / sizeof(Proxy)];
    return proxy.used ? &proxy : nullptr;
}

HWND proxyFor(std::uint64_t remote)
{
    Proxy* slot = nullptr;
    for (Proxy& proxy : proxies) {
        if (proxy.used && proxy.remote == remote) {
            slot = &proxy;
        }
    }
    if (slot == nullptr) {
        slot = &proxies[nextProxy++ % ProxyCount];
        *slot = Proxy{remote, true};
    }
    return reinterpret_cast<HWND>(slot);
}

bool tooLong(LPCWSTR text)
{
    return text != nullptr && std::wstring_view(text).size() > MaxStringLength;
}

void shutDown()
{
    if (server != nullptr) {
        stopServer();
    }
    if (client.connection >= 0) {
        ::close(client.connection);
    }
    client = Client{};
    role = Role::Alone;
    for (Proxy& proxy : proxies) {
        proxy = Proxy{};
    }
    nextProxy = 0;
}

}  // namespace

void start(const std::string& folder)
{
    shutDown();
    std::string problem;
    LockState lock = claimFolderLock(folder, problem);
    SocketAddress address;
    bool addressed = socketAddressFor(folder, address);
    if (lock == LockState::Taken) {
        role = Role::Second;
        client.address = address;
        client.folder = folder;
    } else if (lock == LockState::Owner) {
        role = Role::Owner;
        if (addressed) {
            startServer(address);
        }
    }
}

void stop()
{
    shutDown();
    releaseFolderLock();
}

HWND findRemote(LPCWSTR className, LPCWSTR title)
{
    if (role != Role::Second || tooLong(className) || tooLong(title)) {
        return nullptr;
    }
    Request request;
    request.kind = Kind::Find;
    if (className != nullptr) {
        request.className = className;
    }
    if (title != nullptr) {
        request.title = title;
    }
    Reply reply;
    if (ask(request, &reply) && reply.answer == Answer::Found) {
        return proxyFor(reply.window);
    }
    if (!client.warned) {
        client.warned = true;
        warn("another orbshift owns " + client.folder +
             " and did not show its window; settings of this run will not be saved");
    }
    return nullptr;
}

bool isRemote(HWND window) { return proxyOf(window) != nullptr; }

void setForegroundRemote(HWND window)
{
    if (Proxy* proxy = proxyOf(window)) {
        Request request;
        request.kind = Kind::Foreground;
        request.window = proxy->remote;
        ask(request, nullptr);
    }
}

void postRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Proxy* proxy = proxyOf(window)) {
        Request request;
        request.kind = Kind::Post;
        request.window = proxy->remote;
        request.message = message;
        request.wParam = wParam;
        request.lParam = lParam;
        ask(request, nullptr);
    }
}

void poll()
{
    if (server == nullptr || server->polling) {
        return;
    }
    server->polling = true;
    std::deque<std::pair<std::uint64_t, Request>> taken;
    {
        std::lock_guard<std::mutex> lock(server->exchange.mutex);
        taken.swap(server->exchange.requests);
    }
    for (const auto& [sequence, request] : taken) {
        if (request.kind != Kind::Find) {
            carryOut(request);
            continue;
        }
        Reply reply = answerFind(request);
        {
            std::lock_guard<std::mutex> lock(server->exchange.mutex);
            server->exchange.answeredSequence = sequence;
            server->exchange.reply = reply;
        }
        server->exchange.answered.notify_all();
    }
    server->polling = false;
}

}  // namespace device::instance
