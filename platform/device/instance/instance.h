// One program a store: the process that holds the store folder's lock owns
// the store, and a second one started on it reaches the owner's windows.
#pragma once

#include <string>

#include "platform/api/types.h"

namespace device::instance {

// Takes the store folder's lock when it is free and listens on its socket.
void start(const std::string& folder);
void stop();
// Main window of the process that owns the store, as a proxy handle, or null.
// An owner that shows no main window (it is closing) or cannot be reached is
// given up to 5 s to let the store go; this process then takes it over (the
// store is opened anew, as its own) and null says that it runs itself. An
// owner that still holds it and has no such window is told of, on standard
// error and in a message box: this run is not saved.
HWND findRemote(LPCWSTR className, LPCWSTR title);
bool isRemote(HWND window);
// Forwards SetForegroundWindow and PostMessageW to the owner.
void setForegroundRemote(HWND window);
void postRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Serves requests of other processes; called whenever the core pumps input.
void poll();

}  // namespace device::instance
