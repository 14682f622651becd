// The hardware-key registrations and their log, kept for one run.
#pragma once

namespace device {

// Forgets every registration and the log (a new run of the device).
void clearHotKeys();

}  // namespace device
