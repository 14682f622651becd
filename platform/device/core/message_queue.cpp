#include "platform/device/core/message_queue.h"

#include <algorithm>
#include <deque>

#include "platform/device/core/host_access.h"
#include "platform/device/core/input.h"
#include "platform/device/core/key_cursor.h"
#include "platform/device/core/window_list.h"
#include "platform/device/host.h"
#include "platform/device/instance/instance.h"
#include "platform/device/registry/store_access.h"

namespace device {

namespace {

// `keyState` counts only for input entries: posted ones carry 0, and taking them leaves the
// current key state alone.
struct QueuedMessage {
    MSG message;
    bool input;
    unsigned keyState;
};

struct MessageQueue {
    std::deque<QueuedMessage> messages;
    bool quitPosted = false;
    int quitCode = 0;
};

MessageQueue& queue()
{
    static MessageQueue messageQueue;
    return messageQueue;
}

// Without a host there is no clock, so messages posted then are stamped 0.
DWORD timeStamp() { return hasHost() ? host().now() : 0; }

void append(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point, bool input,
            unsigned keyState)
{
    queue().messages.push_back(
        {MSG{window, message, wParam, lParam, timeStamp(), point}, input, keyState});
}

// A null `window` accepts messages for any window, and a range of 0, 0 accepts any message.
// Otherwise both ends of the range are included.
bool matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// Looks through the queue without asking the host. Posted messages come
// before input, each kind in the order it arrived, as on the desktop system
// the program was written for: a message posted while a tap waits (the demo's
// next move, posted after its pause) is handled first. WM_QUIT belongs to no
// window: it comes when nothing else matches and no window is named,
// whatever the range, as on the desktop.
bool takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove)
{
    MessageQueue& q = queue();
    // Two passes over the deque give posted messages their precedence: the first looks at posted
    // entries only, the second, when that fails, at input only.
    const auto firstMatch = [&](bool input) {
        return std::find_if(q.messages.begin(), q.messages.end(), [&](const QueuedMessage& m) {
            return m.input == input && matches(m.message, window, first, last);
        });
    };
    auto found = firstMatch(false);
    if (found == q.messages.end()) {
        found = firstMatch(true);
    }
    if (found != q.messages.end()) {
        *out = found->message;
        // This also happens on a peek that leaves the message queued, so the key state already
        // fits the message the caller is looking at.
        if (found->input) {
            setCurrentKeyState(found->keyState);
        }
        if (remove) {
            q.messages.erase(found);
        }
        return true;
    }
    if (q.quitPosted && window == nullptr) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, timeStamp(), {}};
        // A peek without removal keeps the quit pending for the next call.
        if (remove) {
            q.quitPosted = false;
        }
        return true;
    }
    return false;
}

// A host that may be ended without a close (a page hidden or left) asks the
// program to save as at its close, as the desktop asks at a session's end;
// sent only while the program waits for its next message, so that a move
// under way has finished and a stylus player's game goes on as it was.
void endSession()
{
    if (mainWindow() != nullptr) {
        SendMessageW(mainWindow(), WM_ENDSESSION, TRUE, 0);
    }
    host().suspendSaved();
}

}  // namespace

void pumpHost()
{
    followKeyCursor();
    if (hasHost()) {
        InputEvent event{};
        while (host().pollEvent(event)) {
            routeInput(event);
            event = InputEvent{};
        }
    }
    instance::poll();
}

void postInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point,
                      unsigned keyState)
{
    append(window, message, wParam, lParam, point, true, keyState);
}

// InvalidateRect asks this before posting WM_PAINT, so that repeated invalidations leave one paint
// message waiting.
bool isMessageQueued(HWND window, UINT message)
{
    const auto& messages = queue().messages;
    return std::any_of(messages.begin(), messages.end(), [&](const QueuedMessage& m) {
        return m.message.hwnd == window && m.message.message == message;
    });
}

bool removeQueuedMessage(HWND window, UINT message)
{
    auto& messages = queue().messages;
    auto found = std::find_if(messages.begin(), messages.end(), [&](const QueuedMessage& m) {
        return m.message.hwnd == window && m.message.message == message;
    });
    if (found == messages.end()) {
        return false;
    }
    messages.erase(found);
    return true;
}

// DestroyWindow calls this for each window of the tree it removes, so no later GetMessageW returns
// a message for a dead handle. The order of the remaining messages is kept.
void purgeMessages(HWND window)
{
    auto& messages = queue().messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [&](const QueuedMessage& m) { return m.message.hwnd == window; }),
                   messages.end());
}

void clearQueue() { queue() = MessageQueue{}; }

}  // namespace device

using namespace device;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted: the message waits in the queue for a call that names no window,
    // and DispatchMessageW then returns 0 for it, as no record has a null handle.
    if (window == nullptr || findWindow(window) != nullptr) {
        append(window, message, wParam, lParam, {}, false, 0);
        return TRUE;
    }
    if (instance::isRemote(window)) {
        instance::postRemote(window, message, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* record = findWindow(window);
    if (record == nullptr) {
        return 0;
    }
    // The procedure may destroy its window: keep nothing of the record across the call.
    const WNDPROC procedure = record->procedure;
    return procedure(window, message, wParam, lParam);
}

BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last)
{
    for (;;) {
        if (message == nullptr || (window != nullptr && findWindow(window) == nullptr)) {
            return -1;
        }
        pumpHost();
        if (takeSuspendRequest()) {
            endSession();
        }
        if (storeNoticeWaits()) {
            showStoreNotice();  // a save failed: told before the next input is taken
        }
        if (takeMessage(message, window, first, last, true)) {
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        host().idle(Host::WaitForever);
    }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT options)
{
    if (message == nullptr) {
        return FALSE;
    }
    pumpHost();
    return takeMessage(message, window, first, last, (options & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// The WM_CHAR is posted, not sent, so it is taken before input that already waits behind the key
// press. The four key codes equal their control characters (VK_RETURN is 13, a carriage return),
// which is why `wParam` passes through unchanged.
BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    // Printable characters come from the host as text; these keys type
    // control characters of their own.
    switch (message->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        PostMessageW(message->hwnd, WM_CHAR, message->wParam, message->lParam);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (message == nullptr) {
        return 0;
    }
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

// A second call before the quit is taken replaces the exit code; it does not queue a second
// WM_QUIT.
void PostQuitMessage(int exitCode)
{
    queue().quitPosted = true;
    queue().quitCode = exitCode;
}
