// One program a store. The process holding the folder's lock takes other
// processes' requests from the system's channel in poll(), and answers them
// with the device's own windows. Any other process on the folder asks the
// owner instead of looking itself; when the owner shows no window (it is
// closing) or cannot be reached, it waits for the owner to let the folder
// go and takes it over.
#include <functional>
#include <set>

#include "platform/api/shell.h"
#include "platform/api/warning.h"
#include "platform/api/windows.h"
#include "platform/device/core/host_access.h"
#include "platform/device/core/message_queue.h"
#include "platform/device/core/window_list.h"
#include "platform/device/host.h"
#include "platform/device/instance/instance.h"
#include "platform/device/instance/protocol.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/system/system.h"

namespace device::instance {

namespace {

constexpr int ReplyTimeoutMs = 3000;
constexpr int TakeOverWaitMs = 5000;  // for an owner that shows no window to let the folder go
constexpr std::size_t ProxyCount = 8;

enum class Role {
    Alone,   // no usable lock: nobody to serve or to ask
    Owner,   // holds the lock and serves the others
    Second,  // another process owns the folder
};

// A window of the owner, as this process names it.
struct Proxy {
    std::uint64_t remote = 0;
    bool used = false;
};

struct Owner {
    bool serving = false;             // other processes can reach this one
    std::set<std::uint64_t> offered;  // windows named in replies, the only ones others may touch
    bool polling = false;             // poll() is running: a nested call returns at once
};

struct Client {
    std::string folder;
    bool warned = false;
    bool unreachable = false;  // the owner never answered, even after the wait: asked no more
};

Role role = Role::Alone;
Owner owner;
Client client;
// Proxy handles are the slots' addresses: even, and never a window of this
// process.
alignas(8) Proxy proxies[ProxyCount];
std::size_t nextProxy = 0;

// ---- the owner ------------------------------------------------------------

// The program's main window is up and not going (not destroyed, nor asked
// to close by a close that waits in the queue): an owner without one is
// starting or closing.
bool showsMainWindow()
{
    const Window* main = mainWindow() != nullptr ? findWindow(mainWindow()) : nullptr;
    return main != nullptr && !main->destroying && !isMessageQueued(mainWindow(), WM_CLOSE);
}

Reply answerFind(const Request& request)
{
    HWND window = FindWindowW(request.className ? request.className->c_str() : nullptr,
                              request.title ? request.title->c_str() : nullptr);
    if (!showsMainWindow()) {
        return {Answer::Away, 0};
    }
    if (window == nullptr) {
        return {Answer::None, 0};
    }
    auto number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    owner.offered.insert(number);
    return {Answer::Found, number};
}

void carryOut(const Request& request)
{
    auto* window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
    if (owner.offered.count(request.window) == 0 || !IsWindow(window)) {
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

// A message of another process, as a request; false when it is not one.
bool decodeMessage(const std::vector<std::uint8_t>& bytes, Request& request)
{
    Kind kind{};
    std::size_t bodySize = 0;
    if (bytes.size() < HeadSize || !decodeHead(bytes.data(), kind, bodySize) ||
        bodySize != bytes.size() - HeadSize) {
        return false;
    }
    return decodeBody(kind, std::vector<std::uint8_t>(bytes.begin() + HeadSize, bytes.end()),
                      request);
}

void wakeHost()
{
    if (hasHost()) {
        host().wake();
    }
}

// ---- a second process --------------------------------------------------------

void tellUnsaved(const std::string& line, const wchar_t* text)
{
    if (client.warned) {
        return;
    }
    client.warned = true;
    warning::line(line);
    if (hasHost()) {
        MessageBoxW(nullptr, text, L"Orbshift", MB_OK | MB_ICONINFORMATION);
    }
}

// Sends the request to the owner and reads its reply when one is wanted.
bool ask(const Request& request, Reply* reply, const std::function<bool()>& ownerGone = nullptr)
{
    std::vector<std::uint8_t> answer;
    if (!system::send(client.folder, encodeRequest(request), reply != nullptr ? &answer : nullptr,
                      ReplyTimeoutMs, ownerGone)) {
        return false;
    }
    return reply == nullptr || (answer.size() == ReplySize && decodeReply(answer.data(), *reply));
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
    system::closeChannel();
    owner = Owner{};
    client = Client{};
    role = Role::Alone;
    for (Proxy& proxy : proxies) {
        proxy = Proxy{};
    }
    nextProxy = 0;
}

// Takes the folder's lock if its owner has let it go; the wait for the
// lock that follows an Away then ends at once.
bool ownerLetGo()
{
    std::string problem;
    return system::waitForStoreLock(client.folder, 0, problem) == system::LockState::Owner;
}

// The owner's answer to a find; Away too when it cannot be reached. An
// owner whose socket is gone is not waited for once its lock is free.
Reply lookUp(const Request& request)
{
    Reply reply;
    return ask(request, &reply, ownerLetGo) ? reply : Reply{Answer::Away, 0};
}

// The folder's last owner has let it go: this process opens the store anew
// (the owner saved as it closed) and serves the next ones.
void takeOver()
{
    const std::string folder = client.folder;
    openStore(folder);
    start(folder);
    if (hasHost()) {
        showStoreNotice();  // what reading it anew found, as at the start
    }
}

}  // namespace

void start(const std::string& folder)
{
    shutDown();
    std::string problem;
    system::LockState lock = system::claimStoreLock(folder, problem);
    if (lock == system::LockState::Taken) {
        role = Role::Second;
        client.folder = folder;
    } else if (lock == system::LockState::Owner) {
        role = Role::Owner;
        owner.serving = system::openChannel(folder, wakeHost, problem);
        if (!owner.serving) {
            warning::line(problem + "; a second start will not find this one");
        }
    }
}

void stop()
{
    shutDown();
    system::releaseStoreLock();
}

HWND findRemote(LPCWSTR className, LPCWSTR title)
{
    if (role != Role::Second || client.unreachable || tooLong(className) || tooLong(title)) {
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
    Reply reply = lookUp(request);
    if (reply.answer == Answer::Away) {
        std::string problem;
        if (system::waitForStoreLock(client.folder, TakeOverWaitMs, problem) ==
            system::LockState::Owner) {
            takeOver();
            return nullptr;
        }
        reply = lookUp(request);  // it may have been starting
    }
    if (reply.answer == Answer::Found) {
        return proxyFor(reply.window);
    }
    if (reply.answer == Answer::Away) {
        client.unreachable = true;
        tellUnsaved("another orbshift owns " + client.folder +
                        " and does not answer; nothing of this run will be saved",
                    L"Another Orbshift is running with your saved games and does not "
                    L"answer.\n\nYou can play, but nothing of this game will be saved.");
    } else {
        tellUnsaved("another orbshift owns " + client.folder +
                        " and did not show its window; settings of this run will not be saved",
                    L"Another Orbshift is running with your saved games.\n\nYou can play, "
                    L"but nothing of this game will be saved.");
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
    if (!owner.serving || owner.polling) {
        return;
    }
    owner.polling = true;
    system::Message message;
    while (system::receive(message)) {
        Request request;
        if (!decodeMessage(message.bytes, request)) {
            continue;  // not one of ours: ignored
        }
        if (request.kind == Kind::Find) {
            system::answer(message.sender, encodeReply(answerFind(request)));
        } else {
            carryOut(request);
        }
    }
    owner.polling = false;
}

}  // namespace device::instance
