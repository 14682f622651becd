// A window destroyed from outside (a window manager that crashes, a
// session's teardown, `xdotool windowclose`) or an X server that goes away:
// Xlib's default handlers end the process at once and the game in progress
// is lost. These handlers note the loss instead, and the host closes the
// program as a close does, so that it saves before it ends.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace device {

// Takes over Xlib's error and I/O error handling. Before SDL starts, so
// that SDL, which puts the handler it found back as it ends, leaves these.
void catchX11Loss();
// The window whose loss the handlers look for, when it is an X11 window.
void watchX11Window(SDL_Window* window);

// The longest wait for SDL's events: when the display goes during a wait,
// SDL spins on its dead connection until the wait's end without an event,
// so on X11 a wait ends within a second and the loss is seen. No bound
// (0xFFFFFFFF) on another driver.
std::uint32_t x11LongestWaitMs();

// True once after the window was found destroyed or the display lost.
bool takeX11Loss();

// The display is gone: nothing may wait for its events any more, and SDL
// may not close it (Xlib would end the process on SDL's other connection).
bool x11DisplayLost();

// Notes the X server's word that the window was destroyed (SDL passes it on
// as a system event, which watchX11Window asks for).
void noteX11Event(const SDL_Event& event);

}  // namespace device
