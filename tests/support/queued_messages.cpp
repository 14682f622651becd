/*
 * Empties the message queue into a vector; PeekMessageW returns at once when nothing is left.
 */
#include "tests/support/queued_messages.h"

namespace device {

std::vector<MSG> takeQueue()
{
    std::vector<MSG> queued;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        queued.push_back(message);
    }
    return queued;
}

}  // namespace device
