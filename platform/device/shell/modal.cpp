/*
 * Keeps a list of the modal windows now open, where an entry remembers exactly which windows its
 * session disabled. beginModal gathers the menu bars, the owner and the windows of earlier
 * sessions, and endModal enables just the windows in its own entry. Calls are matched by window,
 * so both must be given the same one.
 */
#include "platform/device/shell/modal.h"

#include <algorithm>
#include <vector>

#include "platform/device/shell/menu_bar.h"

namespace device::shell {

namespace {

struct ModalSession {
    HWND window;
    std::vector<HWND> disabled;
};

std::vector<ModalSession>& sessions()
{
    static std::vector<ModalSession> open;
    return open;
}

bool disabledBySession(HWND window)
{
    return std::any_of(sessions().begin(), sessions().end(), [window](const ModalSession& session) {
        const auto& list = session.disabled;
        return std::find(list.begin(), list.end(), window) != list.end();
    });
}

}  // namespace

void beginModal(HWND window, HWND owner)
{
    std::vector<HWND> candidates = menuBarWindows();
    if (owner && IsWindow(owner)) {
        candidates.push_back(owner);
    }
    for (const ModalSession& session : sessions()) {
        candidates.push_back(session.window);
    }
    ModalSession session{window, {}};
    for (HWND candidate : candidates) {
        // A window that an earlier session disabled stays on that session's list. If dialog A
        // disabled main window M and box B opens over A, B disables A alone, and closing B leaves
        // M disabled until A ends. The search in the new list drops duplicates, such as an owner
        // that is also a session's window.
        if (candidate != window && IsWindow(candidate) && !disabledBySession(candidate) &&
            std::find(session.disabled.begin(), session.disabled.end(), candidate) ==
                session.disabled.end()) {
            EnableWindow(candidate, FALSE);
            session.disabled.push_back(candidate);
        }
    }
    sessions().push_back(session);
}

void endModal(HWND window, HWND owner)
{
    auto& open = sessions();
    auto found = std::find_if(open.begin(), open.end(), [window](const ModalSession& session) {
        return session.window == window;
    });
    if (found != open.end()) {
        // Copied first, because erasing the entry destroys its list.
        std::vector<HWND> disabled = found->disabled;
        open.erase(found);
        for (HWND candidate : disabled) {
            if (IsWindow(candidate)) {
                EnableWindow(candidate, TRUE);
            }
        }
    }
    if (owner && IsWindow(owner)) {
        SetForegroundWindow(owner);
    }
}

}  // namespace device::shell
