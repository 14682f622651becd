// The link to the screen: the direct frame-buffer API, the present step of
// every scene frame, and optionally the hardware application buttons.
#pragma once

#include "platform/api/gapi.h"
#include "platform/api/types.h"

struct Scene;

struct Display {
    GXDisplayProperties props;  // taken at open; only the two pitches are used
    BYTE keysCaptured;          // the buttons were captured at open
    HWND window;                // owner of the captured buttons
};

// The hardware application buttons: virtual keys 193 to 207 with MOD_WIN.
constexpr UINT FirstHardwareKey = 193;
constexpr UINT LastHardwareKey = 207;

// Opens the frame-buffer API full-screen for the window; with `captureKeys`
// set the buttons are taken from the system until closeDisplay.
Display* openDisplay(Display* target, HWND window, BYTE captureKeys);
void closeDisplay(Display* target);
void captureKeys(Display* target);
void releaseKeys(Display* target);

// Copies the scene's dirty rectangle from the back buffer into the frame
// buffer, stepping by the display's pitches. While the frame buffer is
// unavailable nothing is copied.
void presentDirty(const Scene* source);
