// What the device records or lets be replaced for tests only; the program
// never calls these.
#pragma once

#include <string>
#include <vector>

#include "platform/api/gapi.h"
#include "platform/api/types.h"

namespace device {

// Recorded hardware-key registrations.
struct HotKeyRegistration {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
};
const std::vector<HotKeyRegistration>& registeredHotKeys();
// Every UnregisterFunc1 call, then every RegisterHotKey / UnregisterHotKey,
// in order, as text ("UnregisterFunc1 8 193", "RegisterHotKey 193 8 193",
// "UnregisterHotKey 193").
const std::vector<std::string>& hotKeyLog();

// The frame-buffer API normally writes the screen; a test may hand it a
// buffer of its own with other properties (null restores the screen).
void setFrameBufferOverride(void* pixelZero, const GXDisplayProperties* properties);

}  // namespace device
