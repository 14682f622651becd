// The store lock on a POSIX system: flock on <folder>/lock, held for as
// long as the descriptor is open (the system lets it go when the process
// dies).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/device/system/system.h"

namespace device::system {

namespace {

struct Claim {
    std::string folder;
    LockState state = LockState::Unavailable;
    std::string problem;
    int fd = -1;
    bool made = false;
};
Claim claim;

}  // namespace

LockState claimStoreLock(const std::string& folder, std::string& problem)
{
    if (!claim.made || claim.folder != folder) {
        releaseStoreLock();
        claim.made = true;
        claim.folder = folder;
        std::string path = folder + "/lock";
        claim.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (claim.fd < 0) {
            claim.problem = std::strerror(errno);
        } else if (::flock(claim.fd, LOCK_EX | LOCK_NB) == 0) {
            claim.state = LockState::Owner;
        } else {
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

void releaseStoreLock()
{
    if (claim.fd >= 0) {
        ::close(claim.fd);
    }
    claim = Claim{};
}

}  // namespace device::system
