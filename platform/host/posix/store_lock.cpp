// The store lock on a POSIX system: flock on <folder>/lock, held for as
// long as the descriptor is open (the system lets it go when the process
// dies).
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/device/system/system.h"

namespace device::system {

namespace {

constexpr int RetryMs = 10;  // between two tries of a lock another process holds

// What the last claim came to, kept so that later calls answer from it. fd is open only while
// state is Owner; made tells a claim that failed from none at all.
struct Claim {
    std::string folder;
    LockState state = LockState::Unavailable;
    std::string problem;
    int fd = -1;
    bool made = false;
};
Claim claim;

int openLockFile(const std::string& folder)
{
    const std::string path = folder + "/lock";
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

LockState claimStoreLock(const std::string& folder, std::string& problem)
{
    // A second flock through a new descriptor would conflict with this process's own lock, so the
    // same folder is answered from memory. Taken and Unavailable are remembered too, until
    // releaseStoreLock or a successful wait. Another folder gives up the lock held so far.
    if (!claim.made || claim.folder != folder) {
        releaseStoreLock();
        claim.made = true;
        claim.folder = folder;
        claim.fd = openLockFile(folder);
        if (claim.fd < 0) {
            claim.problem = std::strerror(errno);
        } else if (::flock(claim.fd, LOCK_EX | LOCK_NB) == 0) {
            claim.state = LockState::Owner;
        } else {
            // Only this errno means that somebody else holds the lock; others leave the state at
            // Unavailable with a message.
            if (errno == EWOULDBLOCK) {
                claim.state = LockState::Taken;
            } else {
                claim.problem = std::strerror(errno);
            }
            ::close(claim.fd);
            claim.fd = -1;
        }
    }
    problem = claim.problem;
    return claim.state;
}

LockState waitForStoreLock(const std::string& folder, int timeoutMs, std::string& problem)
{
    LockState state = claimStoreLock(folder, problem);
    if (state != LockState::Taken) {
        return state;
    }
    // The claim closed its descriptor when it found the lock taken, so the wait opens its own. It
    // goes into the claim on success and is closed otherwise.
    const int fd = openLockFile(folder);
    if (fd < 0) {
        return LockState::Taken;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            claim.fd = fd;
            claim.state = LockState::Owner;
            return LockState::Owner;
        }
        // The deadline is checked after a try, so even a timeout of 0 tries once more. With 25 the
        // tries come at about 0, 10, 20 and 30 ms.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return LockState::Taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryMs));
    }
}

// Closing the descriptor drops the lock, and the fresh Claim makes the next call try again. The
// lock file itself stays.
void releaseStoreLock()
{
    if (claim.fd >= 0) {
        ::close(claim.fd);
    }
    claim = Claim{};
}

}  // namespace device::system
