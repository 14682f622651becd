// The GUI thread's one message queue, as the device's services see it.
#pragma once

#include "platform/api/windows.h"

namespace device {

// Takes every pending host event into the queue and serves the other
// processes on the store. Called whenever the device looks at the host.
void pumpHost();

// Queues a message made from host input; `keyState` (MOD_* bits) is what
// GetKeyState reports once the message has been taken from the queue.
void postInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point,
                      unsigned keyState);
bool isMessageQueued(HWND window, UINT message);
// Takes the first such message out of the queue; false when there was none.
bool removeQueuedMessage(HWND window, UINT message);
// Drops every message queued for the window (it is being destroyed).
void purgeMessages(HWND window);
void clearQueue();

}  // namespace device
