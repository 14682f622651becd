// Starting the device's shell services: bars, popups, dialogs, controls and
// message boxes.
#pragma once

namespace device {

// Registers the control and bar classes and creates the navigation bar.
void startShell();

}  // namespace device
