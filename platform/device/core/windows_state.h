// What the device's other services (drawing, the shell) ask of its windows:
// their place on the screen, whether they can be seen, the foreground and
// pending erases.
#pragma once

#include <functional>
#include <vector>

#include "platform/api/types.h"
#include "platform/api/windows.h"

namespace device {

// Local window handles are multiples of four from 0x10000, never reused in
// a run; a handle that names no local window may be a remote proxy.
// The main window is the first top-level window made from a class that
// startShell did not register; the host's Close goes to it.

// While the host window is out of sight (minimised, the page hidden) the
// focus window has lost the focus, window DCs and the frame buffer show
// nothing and no cue plays; when it is back every window is repainted.
bool hostOutOfSight();
// Invalidates every shown window, so that the whole screen is painted anew.
void repaintEveryWindow();

// Window geometry for device contexts: the client rectangle in screen pixels,
// and the parts of it not covered by visible windows above it (empty when the
// window or one of its parents is hidden).
bool clientRectOnScreen(HWND window, RECT* rect);
std::vector<RECT> visibleClientRegion(HWND window);

// Called with the new foreground window whenever it changes (the
// navigation bar repaints its title). When the last one goes and none
// follows (the program ends), the bar keeps what it shows.
void setForegroundListener(std::function<void(HWND)> listener);

// For BeginPaint: whether the window was invalidated with erase since it was
// last painted (a window above it went away, or it was shown); the request
// is taken, so the next paint erases only after a new one.
bool takeEraseRequest(HWND window);

}  // namespace device
