#include "platform/host/sdl/x11_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <string>

#include "platform/api/warning.h"

namespace device {

namespace {

Window watchedWindow = 0;
XErrorHandler previousErrorHandler = nullptr;
std::atomic<bool> lost{false};
std::atomic<bool> lossTaken{false};
std::atomic<bool> displayGone{false};

void noteLoss(const char* what)
{
    if (!lost.exchange(true)) {
        warning::line(std::string(what) + ": Orbshift saves the game and closes");
    }
}

// Errors about the watched window mean it is gone; once it is, every error
// is the rest of its teardown. Any other error goes where it went before.
int onError(Display* display, XErrorEvent* error)
{
    if (lost || error->resourceid == watchedWindow) {
        noteLoss("the window was closed from outside");
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

void onDisplayExit(Display* /*display*/, void* /*data*/) {}

// Xlib ends the process once this returns unless the display's exit
// handler takes over (onDisplayExit, set on the window's display): every
// later call on it then fails at once. SDL's other connection has Xlib's
// own, so the host does not close it (x11DisplayLost).
int onIoError(Display* /*display*/)
{
    displayGone = true;
    noteLoss("the connection to the X display was lost");
    return 0;
}

}  // namespace

void catchX11Loss()
{
    static const XErrorHandler before = XSetErrorHandler(onError);
    previousErrorHandler = before;
    XSetIOErrorHandler(onIoError);
}

void watchX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    watchedWindow = info.info.x11.window;
    XSetIOErrorExitHandler(info.info.x11.display, onDisplayExit, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::uint32_t x11LongestWaitMs() { return watchedWindow != 0 ? 1000 : 0xFFFFFFFF; }

bool takeX11Loss() { return lost && !lossTaken.exchange(true); }

bool x11DisplayLost() { return displayGone; }

void noteX11Event(const SDL_Event& event)
{
    if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow) {
        noteLoss("the window was closed from outside");
    }
}

}  // namespace device
