// Two processes on one store: the second finds the owner's window, brings it
// forward and posts to it, and cannot write the store.
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/registry.h"
#include "platform/api/windows.h"
#include "platform/device/host.h"
#include "platform/device/instance/instance.h"
#include "platform/device/instance/protocol.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/start.h"
#include "platform/device/system/system.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/posix/socket.h"
#include "tests/platform/registry/temp_folder.h"

namespace device {
namespace {

// Puts a store folder's owner and a later program on the same folder and checks what each sees of
// the other. Two tests fork real processes and use pipes to settle which one acts first; the
// hostile-request test plays both sides in one process, with the client running the owner's poll()
// itself. Window messages end up in the list behind received(), which outlives a test and is
// emptied when the window class is registered. A host set by a test is a local object, so it is
// taken away again with setHost(nullptr) before the test returns.
constexpr wchar_t ClassName[] = L"OrbshiftProbe";
constexpr wchar_t Title[] = L"Orbshift";
// Real time, shared by the idle feed, the owner's message loop and RawClient::reply(), so that a
// lost request fails a test instead of hanging it.
constexpr auto Patience = std::chrono::seconds(10);

// The headless host's input for an owner that idles in real time until a
// request wakes it (or, failing the test, until the patience runs out).
class IdleOwnerFeed final : public InputFeed {
public:
    // Asks to wait only until the present virtual time, which gives the virtual clock no reason to
    // move on while the other process works in real time.
    Next next(HeadlessHost& host) override
    {
        if (std::chrono::steady_clock::now() - start > Patience) {
            timedOut = true;
            return {Next::Kind::Done};
        }
        // Without this pause the owner would spin at full speed while the second process gets its
        // work done.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {Next::Kind::WaitUntil, host.virtualTime()};
    }

    // Set once and not reset; the test reads it after its loop to tell a woken owner from one that
    // merely ran out of time.
    bool timedOut = false;

private:
    // Counts from the making of the feed, not from the first next(), so opening the store and
    // making the windows use up some of the ten seconds too.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A function-local static: one list per process, shared by the window procedure and the tests. A
// forked child has its own copy, so a message counted here was handled in this process.
std::vector<UINT>& received()
{
    static std::vector<UINT> messages;
    return messages;
}

// Notes only WM_PAINT, the message the requests post, and still hands every message to the default
// procedure, so activation and the like work as usual.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        received().push_back(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createWindow(LPCWSTR title)
{
    return CreateWindowExW(0, ClassName, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

// Drops what making the windows queued (their first WM_PAINT), so that
// what arrives later came from the other process.
void dropQueued()
{
    // Messages are removed but not dispatched, so recordingProcedure() does not see them and
    // received() stays empty.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Returns void because ASSERT_NE needs that; a failure leaves only this function, and the calling
// test goes on.
void registerProbeClass()
{
    received().clear();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = ClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
}

// What the second process checks, one bit each in its exit status.
enum SecondCheck {
    // A bit is set when its check fails, so the bits add up: status 9 is 1 + 8, no window found
    // and a write let through. All four together make 15, well clear of the 100 a child returns
    // when it was not told to go.
    FoundTheWindow = 1,
    ProxyIsRecognised = 2,
    UnknownWindowIsNotFound = 4,
    WritesAreRefused = 8,
};

// Runs in the forked child, where a failed gtest check would not reach the parent's results;
// failures therefore travel as bits in the return value.
int runSecond(const std::string& folder)
{
    int failed = 0;
    // The parent calls go() only after its own openStore() and instance::start(), so this process
    // comes to a folder that already has an owner.
    openStore(folder);
    instance::start(folder);
    HWND window = FindWindowW(ClassName, Title);
    if (window == nullptr) {
        failed |= FoundTheWindow;
    }
    // A remote window must be recognised with and without its lowest bit set. The handle as found
    // must have that bit clear, or the OR would change nothing and the second check would repeat
    // the first.
    auto* flagged = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1);
    if (!instance::isRemote(window) || !instance::isRemote(flagged) ||
        (reinterpret_cast<std::uintptr_t>(window) & 1) != 0) {
        failed |= ProxyIsRecognised;
    }
    if (FindWindowW(ClassName, L"No such title") != nullptr) {
        failed |= UnknownWindowIsNotFound;
    }
    HKEY key = nullptr;
    BYTE byte = 1;
    // Creating a key and setting a value on the root are both refused; the second call is only
    // tried when the first was denied.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr) != ERROR_ACCESS_DENIED ||
        RegSetValueExW(HKEY_LOCAL_MACHINE, L"Screen", 0, REG_BINARY, &byte, 1) !=
            ERROR_ACCESS_DENIED) {
        failed |= WritesAreRefused;
    }
    // The raise must come before the post: the parent leaves its loop at the first WM_PAINT and
    // then looks at the foreground window. One call takes the flagged handle and the other the
    // plain one, so both forms are put to use.
    SetForegroundWindow(flagged);
    PostMessageW(window, WM_PAINT, 0, 0);
    instance::stop();
    closeStore();
    return failed;
}

// A second process started when `go` is called, checked when it ends.
class SecondProcess {
public:
    // Forks at once, but the child then blocks on the pipe until go() writes to it.
    explicit SecondProcess(const std::string& folder)
    {
        int pipes[2];
        if (::pipe(pipes) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        pid = ::fork();
        // The child drops its copy of the write end first; otherwise its read could not see the
        // end of the pipe when the parent closes without writing. In that case read() gives 0 and
        // the child leaves with 100. _exit() skips the exit handlers copied from the parent.
        if (pid == 0) {
            ::close(pipes[1]);
            char byte = 0;
            bool told = ::read(pipes[0], &byte, 1) == 1;
            ::_exit(told ? runSecond(folder) : 100);
        }
        ::close(pipes[0]);
        goFd = pipes[1];
    }
    void go()
    {
        char byte = 1;
        EXPECT_EQ(::write(goFd, &byte, 1), 1);
        ::close(goFd);
        // Marks the end as closed, so the destructor does not close the same number again.
        goFd = -1;
    }
    // The second's failed checks, or -1 when it did not end by itself.
    int failedChecks() const
    {
        // Blocks until the child ends, so go() has to come first, and it can be asked once, since
        // a child that has been waited for is gone.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // When a test returns early without go(), closing the pipe is what lets the waiting child end.
    ~SecondProcess()
    {
        if (goFd >= 0) {
            ::close(goFd);
        }
    }

private:
    pid_t pid = -1;
    int goFd = -1;
};

struct FolderCase {
    const char* name;
    bool longPath;
};

// gtest finds this by argument lookup and prints the case by its name rather than as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class TwoProcesses : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TwoProcesses, SecondFindsTheOwnerBringsItForwardAndPostsToIt)
{
    TempFolder root;
    std::string folder = root.path;
    if (GetParam().longPath) {
        // Adds 1 + 60 + 1 + 60 = 122 characters. Each name is short enough for a file system, but
        // the whole no longer fits a Unix socket address, which holds 108 bytes on Linux.
        folder += "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    } else {
        // An ordinary file sits where the socket belongs, and the owner has to get past it.
        writeFile(folder + "/socket", "left by a program that crashed");
    }
    // Forked before the host, the store and the windows exist, so the child inherits none of them.
    SecondProcess second(folder);
    IdleOwnerFeed feed;
    HeadlessHost host(&feed);
    setHost(&host);
    openStore(folder);
    instance::start(folder);
    registerProbeClass();
    HWND main = createWindow(Title);
    HWND other = createWindow(L"Other");
    // The window made last is in front, so main can only be in front at the end because the second
    // asked for it.
    ASSERT_EQ(GetForegroundWindow(), other);
    dropQueued();
    // With the long path no file may appear, yet the second must still find the owner in that
    // case.
    EXPECT_EQ(std::filesystem::exists(folder + "/socket"), !GetParam().longPath);
    second.go();

    auto deadline = std::chrono::steady_clock::now() + Patience;
    // Ends at the first recorded WM_PAINT or at the deadline. The queue is emptied before idling,
    // so the owner sleeps only when it has nothing to handle.
    while (received().empty() && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        } else {
            host.idle(Host::WaitForever);
        }
    }
    // Waits for the second to end before anything is torn down, so its last requests still have an
    // owner.
    EXPECT_EQ(second.failedChecks(), 0);
    EXPECT_FALSE(feed.timedOut) << "every request woke the idle owner";
    EXPECT_EQ(received(), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_GT(host.raiseCount(), 0) << "the host window comes to the front of the desktop";

    instance::stop();
    closeStore();
    stopDevice();
    setHost(nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/socket"));
}

INSTANTIATE_TEST_SUITE_P(Instance, TwoProcesses,
                         ::testing::Values(FolderCase{"StaleSocketFile", false},
                                           FolderCase{"PathTooLongForASocketFile", true}),
                         [](const ::testing::TestParamInfo<FolderCase>& param) {
                             return std::string(param.param.name);
                         });

std::wstring storedText(HKEY key)
{
    // The size passed on is one character less than the zeroed buffer, so the text stays
    // terminated even if the value fills it. A query that writes nothing reads as empty text.
    wchar_t text[64] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    RegQueryValueExW(key, L"Saved", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    return text;
}

// The length counts the terminator: "refused" has 7 characters, so 8 are stored, 32 bytes where
// wchar_t has four. The status goes back to the caller, as one test expects a refusal.
LONG storeText(HKEY key, const wchar_t* text)
{
    return RegSetValueExW(key, L"Saved", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
}

// The owner shows no window (it is closing), answers that it is away, saves
// once more and lets the folder go: the second, which asked meanwhile,
// takes the folder over with what the owner saved last.
TEST(Instance, SecondTakesOverFromAnOwnerThatCloses)
{
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The child reports through its pipe byte and exit status, not through gtest.
        openStore(folder.path);
        instance::start(folder.path);
        bool saved = storeText(HKEY_LOCAL_MACHINE, L"while it ran") == ERROR_SUCCESS;
        char byte = saved ? 1 : 0;
        bool told = ::write(ready[1], &byte, 1) == 1;
        // Sixty pauses of 5 ms give the second about 300 ms to open the folder and ask. There is
        // no message loop here, so poll() is called by hand to answer.
        for (int pause = 0; pause < 60; ++pause) {
            instance::poll();
            ::usleep(5000);
        }
        // Saved after the second has normally read the first text, so a second that kept its old
        // copy would be found out.
        saved = saved && storeText(HKEY_LOCAL_MACHINE, L"as it closed") == ERROR_SUCCESS;
        instance::stop();
        closeStore();
        ::_exit(saved && told ? 0 : 1);
    }
    char byte = 0;
    // Holds the parent back until the child owns the folder; without it either process could come
    // first.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    openStore(folder.path);
    instance::start(folder.path);
    EXPECT_EQ(storedText(HKEY_LOCAL_MACHINE), L"while it ran");
    EXPECT_EQ(storeText(HKEY_LOCAL_MACHINE, L"refused"), ERROR_ACCESS_DENIED);

    // The question goes to the owner here. It yields no window, and the checks below show that the
    // folder has changed hands: the new text is read and a write succeeds.
    EXPECT_EQ(FindWindowW(ClassName, Title), nullptr);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(storedText(HKEY_LOCAL_MACHINE), L"as it closed") << "the store is read anew";
    EXPECT_EQ(storeText(HKEY_LOCAL_MACHINE, L"the second's"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/socket")) << "it serves the next start";
    instance::stop();
    closeStore();
    // Opened afresh, so the text has to come from the file and not from memory.
    openStore(folder.path);
    EXPECT_EQ(storedText(HKEY_LOCAL_MACHINE), L"the second's");
    stopDevice();
}

// A second start that finds the owner's lock but no socket waits for the
// socket while the owner may be starting, and no longer once the owner has
// let the folder go: it takes the folder over at once.
TEST(Instance, TheWaitForAMissingSocketEndsWhenTheOwnerIsGone)
{
    TempFolder folder;
    posix::SocketAddress address;
    ASSERT_TRUE(posix::socketAddressFor(folder.path, address));
    int asked = 0;
    // Says the owner is gone at the third question. The limit of 600000 is far beyond a test's
    // run, so the wait must end through this answer, and asked staying at 3 shows that it ended at
    // once.
    const auto goneAtTheThirdLook = [&asked] { return ++asked == 3; };
    EXPECT_EQ(posix::connectTo(address, 600000, goneAtTheThirdLook), -1);
    EXPECT_EQ(asked, 3);
}

// Talks to the owner over a raw connection, running the owner's poll()
// while it waits for an answer.
class RawClient {
public:
    // Connecting works although client and owner share a thread, as the system completes a
    // connection to a listening socket before it is accepted.
    explicit RawClient(const std::string& folder)
    {
        posix::SocketAddress address;
        if (posix::socketAddressFor(folder, address)) {
            fd = posix::connectTo(address, 1000);
        }
    }
    ~RawClient()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool send(const std::vector<std::uint8_t>& bytes) const { return posix::sendPacket(fd, bytes); }
    // The owner's reply, or nothing once the owner closed the connection.
    std::optional<instance::Reply> reply() const
    {
        // One byte more than a reply, so a packet that is too long shows up as a wrong size
        // instead of being cut to a right one.
        std::uint8_t bytes[instance::ReplySize + 1];
        auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            // The owner only acts when polled, so each round gives it a turn before a short wait
            // for the answer.
            instance::poll();
            if (posix::waitReadable(fd, -1, 5) != posix::Wait::Ready) {
                continue;
            }
            instance::Reply decoded;
            ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
            // A closed connection gives 0 and an error gives -1, so both end here together with
            // replies of the wrong size.
            if (got != instance::ReplySize || !instance::decodeReply(bytes, decoded)) {
                return std::nullopt;
            }
            return decoded;
        }
        // Silence until the deadline looks the same to the caller as a closed connection.
        return std::nullopt;
    }

    int fd = -1;
};

instance::Request findRequest(LPCWSTR title)
{
    instance::Request request;
    request.kind = instance::Kind::Find;
    request.className = ClassName;
    request.title = title;
    return request;
}

instance::Request postRequest(std::uint64_t window)
{
    instance::Request request;
    request.kind = instance::Kind::Post;
    request.window = window;
    request.message = WM_PAINT;
    return request;
}

TEST(Instance, OwnerSurvivesHostileRequestsAndTouchesOnlyWindowsItNamed)
{
    TempFolder folder;
    IdleOwnerFeed feed;
    HeadlessHost host(&feed);
    setHost(&host);
    instance::start(folder.path);
    registerProbeClass();
    HWND main = createWindow(Title);
    // The number by which requests name the window, used first in a post before the owner has
    // given it out.
    auto mainNumber = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(main));
    dropQueued();

    std::vector<std::uint8_t> find = instance::encodeRequest(findRequest(Title));
    std::vector<std::uint8_t> oversized = find;
    // Byte 8 is the lowest of the size, so 0xFF in byte 10 adds 255 * 65536 = 16711680.
    oversized[10] = 0xFF;  // a body size far beyond any request
    std::vector<std::uint8_t> cut(find.begin(), find.end() - 1);
    // Head and body agree on the shorter length, so the refusal has to come from reading the body.
    cut[8] = static_cast<std::uint8_t>(cut[8] - 1);  // a head that fits a body one byte short
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool answered;  // the find sent after it still gets its reply
    } cases[] = {
        {"post to a window not named yet", instance::encodeRequest(postRequest(mainNumber)), true},
        {"not our protocol", {'G', 'E', 'T', ' ', '/', '\n', 0, 0, 0, 0, 0, 0}, true},
        {"oversized body", oversized, true},
        {"cut body", cut, true},
        {"longer than any message", std::vector<std::uint8_t>(system::MaxMessageSize + 1, 0),
         false},
    };
    // A new connection for every case, so what one client was told or refused does not help the
    // next.
    for (const Case& c : cases) {
        RawClient client(folder.path);
        ASSERT_TRUE(client.send(c.bytes)) << c.what;
        client.send(find);
        EXPECT_EQ(client.reply().has_value(), c.answered) << c.what;
    }
    EXPECT_TRUE(received().empty()) << "a window is touched only after the owner named it";
    MSG message;
    // This test dispatches nothing, so a wrongly accepted post would wait in the queue and not
    // show in received(); this looks there.
    EXPECT_FALSE(PeekMessageW(&message, main, WM_PAINT, WM_PAINT, PM_REMOVE));

    RawClient client(folder.path);
    ASSERT_TRUE(client.send(instance::encodeRequest(findRequest(L"No such title"))));
    std::optional<instance::Reply> reply = client.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answer, instance::Answer::None);
    ASSERT_TRUE(client.send(find));
    reply = client.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answer, instance::Answer::Found);
    EXPECT_EQ(reply->window, mainNumber);
    ASSERT_TRUE(client.send(instance::encodeRequest(postRequest(mainNumber))));
    // A post has no reply of its own. Requests on one connection are handled in order, so the
    // reply to this find shows that the post before it was dealt with.
    ASSERT_TRUE(client.send(find));
    ASSERT_TRUE(client.reply());
    ASSERT_TRUE(PeekMessageW(&message, main, WM_PAINT, WM_PAINT, PM_REMOVE));

    // Once its main window is asked to close, or gone, the owner is closing:
    // it says it is away.
    for (const bool destroyed : {false, true}) {
        if (destroyed) {
            DestroyWindow(main);
        } else {
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
        ASSERT_TRUE(client.send(find));
        reply = client.reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->answer, instance::Answer::Away) << (destroyed ? "destroyed" : "closing");
    }

    instance::stop();
    stopDevice();
    setHost(nullptr);
}

TEST(Instance, RequestsRoundTripAndDamagedBodiesAreRefused)
{
    // The number needs more than 32 bits, wParam has every bit set and lParam is negative, so a
    // field cut short or read without its sign would differ.
    instance::Request post = postRequest(0x123456789ABCull);
    post.wParam = ~WPARAM{0};
    post.lParam = -2;
    instance::Request find = findRequest(L"Ω title");
    // An absent class name must come back absent, not as an empty one.
    find.className.reset();
    for (const instance::Request& request : {post, find}) {
        std::vector<std::uint8_t> bytes = instance::encodeRequest(request);
        instance::Kind kind{};
        std::size_t size = 0;
        ASSERT_TRUE(instance::decodeHead(bytes.data(), kind, size));
        std::vector<std::uint8_t> body(bytes.begin() + instance::HeadSize, bytes.end());
        instance::Request decoded;
        ASSERT_TRUE(instance::decodeBody(kind, body, decoded));
        EXPECT_EQ(decoded.className, request.className);
        EXPECT_EQ(decoded.title, request.title);
        EXPECT_EQ(decoded.window, request.window);
        EXPECT_EQ(decoded.wParam, request.wParam);
        EXPECT_EQ(decoded.lParam, request.lParam);

        // Copied before the last byte is dropped, so one body is a byte too long and the other a
        // byte too short; decodeBody() must use up exactly what it gets.
        std::vector<std::uint8_t> longer = body;
        longer.push_back(0);
        body.pop_back();
        EXPECT_FALSE(instance::decodeBody(kind, body, decoded));
        EXPECT_FALSE(instance::decodeBody(kind, longer, decoded));
    }
    std::vector<std::uint8_t> huge = instance::encodeRequest(findRequest(L"t"));
    // The body starts here with the length of the class name. Two bytes of 1 make 256 + 1 = 257.
    huge[12] = 0x01;  // a class name of 257 characters
    huge[13] = 0x01;
    std::vector<std::uint8_t> body(huge.begin() + instance::HeadSize, huge.end());
    instance::Request decoded;
    EXPECT_FALSE(instance::decodeBody(instance::Kind::Find, body, decoded));
}

}  // namespace
}  // namespace device
