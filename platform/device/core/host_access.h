// Whether main (or a test) has set the device's host yet.
#pragma once

namespace device {

bool hasHost();

}  // namespace device
