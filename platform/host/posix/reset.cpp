/*
 * Closes the channel, drops the store lock and puts the real file steps back.
 */
#include "platform/device/system/system.h"
#include "platform/host/posix/file_steps.h"

namespace device {

void system::reset()
{
    closeChannel();
    releaseStoreLock();
    posix::setFileSteps(nullptr);
}

}  // namespace device
