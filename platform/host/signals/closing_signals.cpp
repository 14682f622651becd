/*
 * Turns closing signals into a flag the program polls, because a signal handler may do very little
 * itself. The handler sets the flag and then writes to the wake descriptor, so a woken host finds
 * the request. Once the program has taken it, a further signal ends the process, until
 * catchClosingSignals is called again.
 */
#include "platform/host/signals/closing_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace device {

namespace {

std::atomic<bool> closeRequested{false};
std::atomic<bool> closeTaken{false};  // a signal's Close has been handed to the program
std::atomic<int> wakeWriteEnd{-1};
bool installed = false;

constexpr int ClosingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void requestClose(int number)
{
    // The signal is blocked while its handler runs, so the raised one takes its default action as
    // the handler returns.
    if (closeTaken.load()) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    closeRequested.store(true);
    const int wakeEnd = wakeWriteEnd.load();
    if (wakeEnd >= 0) {
        // write may change errno, which the interrupted code may be about to read.
        const int savedErrno = errno;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeEnd, &byte, 1);
        errno = savedErrno;
    }
}

}  // namespace

void catchClosingSignals()
{
    closeTaken.store(false);
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action = {};
    action.sa_handler = requestClose;
    sigemptyset(&action.sa_mask);
    sigset_t caught;
    sigemptyset(&caught);
    for (const int number : ClosingSignals) {
        sigaction(number, &action, nullptr);
        sigaddset(&caught, number);
    }
    // A parent may have started the program with them blocked.
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

bool closeSignalled() { return closeRequested.load(); }

bool takeSignalledClose()
{
    if (!closeRequested.exchange(false)) {
        return false;
    }
    closeTaken.store(true);
    return true;
}

void setSignalWaker(int writeEnd) { wakeWriteEnd.store(writeEnd); }

}  // namespace device
