#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include "codings/utf8.h"
#include "platform/api/gapi.h"
#include "platform/api/warning.h"
#include "platform/api/windows.h"
#include "platform/device/key_cursor.h"
#include "platform/device/screen.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/stats_panel.h"
#include "platform/host/sdl/window_painter.h"
#include "platform/host/sdl/x11_loss.h"
#include "platform/host/signals/closing_signals.h"

namespace device {

namespace {

// How often a wait looks at the program once the display is gone.
constexpr std::uint32_t LostDisplayPollMs = 10;

// A closing signal ends SDL_WaitEvent, which has no timeout: the handler
// writes a byte to a pipe, and a thread that sleeps in read() on it pushes
// an event. The thread wakes for nothing else.
int wakePipe[2] = {-1, -1};
std::thread signalWaker;

void pushWakeEvents(int readEnd)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(readEnd, &byte, 1);
        if (got > 0) {
            SDL_Event event = {};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

// Closing the write end ends the thread's read.
void stopWaker()
{
    if (wakePipe[1] < 0) {
        return;
    }
    setSignalWaker(-1);
    ::close(wakePipe[1]);
    signalWaker.join();
    ::close(wakePipe[0]);
    wakePipe[0] = wakePipe[1] = -1;
}

void startWaker()
{
    // A program ended by exit() while the waker runs (the display library
    // exits when the display's connection is lost) stops it first, so that
    // its thread ends before it goes.
    static const bool stopsAtExit = std::atexit(stopWaker) == 0;
    (void)stopsAtExit;
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    signalWaker = std::thread(pushWakeEvents, wakePipe[0]);
    setSignalWaker(wakePipe[1]);
}

bool onScreen(SDL_Point at)
{
    return at.x >= 0 && at.x < ScreenWidth && at.y >= 0 && at.y < ScreenHeight;
}

// Division that rounds towards minus infinity, so that the margin left of and
// above the screen maps below 0, as the margin right of and below it maps
// past the last pixel.
int floorDivide(int value, int divisor)
{
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// SDL falls back to its offscreen driver when no display can be reached: a
// window nobody sees, which only asking for that driver by name may give.
bool showsNothingUnasked()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && SDL_strcmp(driver, "offscreen") == 0 &&
           (asked == nullptr || SDL_strcasecmp(asked, driver) != 0);
}

// The line for a user when no display can be reached: what the program
// needs, SDL's reason when it gave one, and the way to run without a window.
std::string noSessionLine(const std::string& reason)
{
    return "cannot open a window: Orbshift needs a graphical session (an X11 or Wayland "
           "desktop) and none can be reached" +
           (reason.empty() ? std::string() : " (" + reason + ")") +
           "; to run it without a window, use --headless";
}

// libwayland looks for its socket in XDG_RUNTIME_DIR and, when that is not
// set, writes an error line of its own before SDL tries the next driver.
// Without the folder, and with no socket or absolute path given, Wayland
// cannot be reached.
bool waylandUnreachable()
{
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtimeFolder = SDL_getenv("XDG_RUNTIME_DIR");
    return SDL_getenv("WAYLAND_SOCKET") == nullptr && (socket == nullptr || socket[0] != '/') &&
           (runtimeFolder == nullptr || runtimeFolder[0] == '\0');
}

// SDL's drivers in its own order, less an unreachable Wayland, unless the
// user asked for drivers by name.
void skipUnreachableWayland()
{
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr || !waylandUnreachable()) {
        return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (SDL_strcasecmp(name, "wayland") != 0) {
            drivers += (drivers.empty() ? "" : ",") + std::string(name);
        }
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Systems that let a program choose where its window lies (Wayland does not).
bool placesWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || SDL_strcmp(driver, "wayland") != 0;
}

// Most of the window lies on the display: its title bar (its top rows,
// where it is grabbed) over at least half its width, and at least half its
// area.
bool mostlyOn(const SDL_Rect& window, const SDL_Rect& display)
{
    constexpr int TitleBarHeight = 32;
    const SDL_Rect titleBar = {window.x, window.y, window.w, std::min(TitleBarHeight, window.h)};
    SDL_Rect shown;
    SDL_Rect barShown;
    if (!SDL_IntersectRect(&window, &display, &shown) ||
        !SDL_IntersectRect(&titleBar, &display, &barShown)) {
        return false;
    }
    const auto area = [](const SDL_Rect& rect) { return static_cast<long long>(rect.w) * rect.h; };
    return barShown.h == titleBar.h && 2 * barShown.w >= titleBar.w &&
           2 * area(shown) >= area(window);
}

// A kept place is taken only while most of the window lies on one display:
// one unplugged or made smaller since leaves the window centred.
bool mostlyOnOneDisplay(const SDL_Rect& window)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && mostlyOn(window, bounds)) {
            return true;
        }
    }
    return false;
}

// The window's size at start: the asked scale, less (and said so) when it
// does not fit the desktop; else the kept window while it still fits, or its
// scale as far as it fits; else the scale that suits the desktop.
WindowSettings startingSize(const SdlHostOptions& options, const WindowSettings& kept)
{
    SDL_Rect usable = {};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    WindowSettings start = kept;
    start.fullscreen = options.fullscreen || kept.fullscreen;
    const bool keptFits = kept.scale != 0 && kept.width >= ScreenWidth &&
                          kept.height >= ScreenHeight &&
                          (!known || (kept.width <= usable.w && kept.height <= usable.h));
    if (options.scale == 0 && keptFits) {
        return start;
    }
    int scale = known ? defaultScale(usable.w, usable.h) : 2;
    if (options.scale == 0 && kept.scale != 0) {
        scale = known ? std::min(kept.scale, largestFittingScale(usable.w, usable.h)) : kept.scale;
    } else if (options.scale != 0) {
        scale = known ? std::min(options.scale, largestFittingScale(usable.w, usable.h))
                      : options.scale;
        if (scale < options.scale) {
            warning::line("--scale " + std::to_string(options.scale) +
                          " does not fit the desktop (" + std::to_string(usable.w) + " x " +
                          std::to_string(usable.h) + " usable); the window starts at scale " +
                          std::to_string(scale));
        }
    }
    start.scale = scale;
    start.width = ScreenWidth * scale;
    start.height = ScreenHeight * scale;
    return start;
}

// The window at start: its size, at its kept place while most of it lies
// on a display there.
WindowSettings startingWindow(const SdlHostOptions& options, const WindowSettings& kept)
{
    WindowSettings start = startingSize(options, kept);
    start.placed = kept.placed && placesWindows() &&
                   mostlyOnOneDisplay({kept.x, kept.y, start.width, start.height});
    return start;
}

int virtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_F1: return VK_F1;
    case SDLK_F10: return VK_F10;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

unsigned modifiersOf(Uint16 held)
{
    unsigned modifiers = 0;
    if ((held & KMOD_SHIFT) != 0) {
        modifiers |= MOD_SHIFT;
    }
    if ((held & KMOD_CTRL) != 0) {
        modifiers |= MOD_CONTROL;
    }
    if ((held & KMOD_ALT) != 0) {
        modifiers |= MOD_ALT;
    }
    return modifiers;
}

// A window point in screen pixels. Without SDL_WINDOW_ALLOW_HIGHDPI the
// window surface has the window's size, so window points are its pixels.
SDL_Point toScreen(SDL_Window* window, int windowX, int windowY)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const Viewport view = viewportOf(width, height);
    return {floorDivide(windowX - view.left, view.scale),
            floorDivide(windowY - view.top, view.scale)};
}

InputEvent pointer(InputEvent::Kind kind, SDL_Point at)
{
    InputEvent event{kind};
    event.x = std::clamp(at.x, 0, ScreenWidth - 1);
    event.y = std::clamp(at.y, 0, ScreenHeight - 1);
    return event;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(const SdlHostOptions& options, std::string& error)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // One window: its close button is the program's Close, not SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window surface in the display's own memory (shared with the X
    // server), where updating a rectangle sends only its pixels. Backed by
    // a texture instead, each update uploads and redraws the whole window,
    // on a software renderer at several milliseconds a present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    skipUnreachableWayland();
    catchX11Loss();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = noSessionLine(SDL_GetError());
        return nullptr;
    }
    if (showsNothingUnasked()) {
        SDL_Quit();
        error = noSessionLine("");
        return nullptr;
    }
    std::unique_ptr<SdlHost> host(new SdlHost);
    host->settingsFile = options.settingsFile;
    host->statsTable = options.statsTable;
    const WindowSettings start = startingWindow(
        options,
        options.settingsFile.empty() ? WindowSettings{} : loadWindowSettings(options.settingsFile));
    host->windowedWidth = start.width;
    host->windowedHeight = start.height;
    // Hidden until the first present: a second start, which only brings
    // the first one forward, never shows a window of its own.
    host->sdlWindow =
        SDL_CreateWindow("Orbshift", start.placed ? start.x : int{SDL_WINDOWPOS_CENTERED},
                         start.placed ? start.y : int{SDL_WINDOWPOS_CENTERED}, host->windowedWidth,
                         host->windowedHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (host->sdlWindow == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (start.fullscreen) {
        host->toggleFullscreen();
    }
    watchX11Window(host->sdlWindow);
    host->painter = std::make_unique<WindowPainter>();
    SDL_SetWindowMinimumSize(host->sdlWindow, ScreenWidth, ScreenHeight);
    SDL_StartTextInput();
    host->audio = std::make_unique<SdlAudio>();
    host->startTicks = SDL_GetTicks64();
    // Caught already when main runs the host; again for the next signal.
    catchClosingSignals();
    startWaker();
    host->wakerStarted = true;
    return host;
}

SdlHost::~SdlHost()
{
    if (wakerStarted) {
        stopWaker();
    }
    // Only a window the player saw is kept: a second start shows none.
    if (everShown && !settingsFile.empty()) {
        keepWindowSettings(settingsFile, closing ? atClose : currentSettings());
    }
    audio.reset();  // before SDL goes
    // A lost display's connections are dead: closing them would only end
    // the process inside Xlib.
    if (x11DisplayLost()) {
        return;
    }
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
    }
    SDL_Quit();
}

std::uint32_t SdlHost::now() { return static_cast<std::uint32_t>(SDL_GetTicks64() - startTicks); }

// Waits without a timeout unless one is asked for or a sound is still to
// end: nothing wakes the program while nothing happens, but on X11 once a
// second (x11LongestWaitMs).
void SdlHost::idle(std::uint32_t milliseconds)
{
    present();
    audio->closeWhenQuiet();
    const std::uint32_t wait =
        std::min({milliseconds, audio->msUntilQuiet(), x11LongestWaitMs()});
    if (!pending.empty() || closeSignalled()) {
        return;
    }
    if (x11DisplayLost()) {
        // No event can come any more; the program is finishing its close.
        SDL_Delay(std::min<std::uint32_t>(wait, LostDisplayPollMs));
    } else if (wait == WaitForever) {
        SDL_WaitEvent(nullptr);
    } else {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(wait, INT_MAX)));
    }
}

void SdlHost::wake()
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

bool SdlHost::pollEvent(InputEvent& event)
{
    if (pending.empty() && takeSignalledClose()) {
        askToClose();
    }
    SDL_Event sdlEvent;
    while (pending.empty() && !x11DisplayLost() && SDL_PollEvent(&sdlEvent) != 0) {
        translate(sdlEvent);
    }
    if (takeX11Loss()) {
        askToClose();
    }
    if (pending.empty()) {
        return false;
    }
    event = pending.front();
    pending.pop_front();
    return true;
}

void SdlHost::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: askToClose(); break;
    case SDL_WINDOWEVENT: translateWindow(event.window); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(event.button); break;
    case SDL_MOUSEMOTION: translateMotion(event.motion); break;
    case SDL_MOUSEWHEEL: translateWheel(event.wheel); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(event.key); break;
    case SDL_TEXTINPUT: translateText(event.text); break;
    case SDL_SYSWMEVENT: noteX11Event(event); break;
    default: break;
    }
}

void SdlHost::translateWindow(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: askToClose(); break;
    case SDL_WINDOWEVENT_MINIMIZED: pending.push_back(InputEvent{InputEvent::Kind::FocusLost}); break;
    case SDL_WINDOWEVENT_RESTORED:
        pending.push_back(InputEvent{InputEvent::Kind::FocusGained});
        mustPresent = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: mustPresent = true; break;
    default: break;
    }
}

void SdlHost::translateButton(const SDL_MouseButtonEvent& event)
{
    if (event.button != SDL_BUTTON_LEFT) {
        return;
    }
    const SDL_Point at = toScreen(sdlWindow, event.x, event.y);
    if (event.type == SDL_MOUSEBUTTONUP) {
        if (stylusHeld) {
            stylusHeld = false;
            pending.push_back(pointer(InputEvent::Kind::PointerUp, at));
        }
    } else if (onScreen(at)) {
        stylusHeld = true;
        pending.push_back(pointer(InputEvent::Kind::PointerDown, at));
    } else {
        // A press in the black margin is off the device's screen, as its
        // point says: only an open popup takes it, and closes. No release
        // follows it.
        InputEvent outside{InputEvent::Kind::PointerDown};
        outside.x = at.x;
        outside.y = at.y;
        pending.push_back(outside);
    }
}

void SdlHost::translateMotion(const SDL_MouseMotionEvent& event)
{
    // Moves without the button held are for an open popup's highlight.
    const SDL_Point at = toScreen(sdlWindow, event.x, event.y);
    if (stylusHeld || onScreen(at)) {
        pending.push_back(pointer(InputEvent::Kind::PointerMove, at));
    }
}

void SdlHost::translateWheel(const SDL_MouseWheelEvent& event)
{
    SDL_Point mouse = {};
    SDL_GetMouseState(&mouse.x, &mouse.y);
    const SDL_Point at = toScreen(sdlWindow, mouse.x, mouse.y);
    const int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (notches != 0 && onScreen(at)) {
        InputEvent wheel = pointer(InputEvent::Kind::Wheel, at);
        wheel.wheel = notches;
        pending.push_back(wheel);
    }
}

void SdlHost::translateKey(const SDL_KeyboardEvent& event)
{
    if (panelKey(event)) {
        return;
    }
    const SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_F11) {
        if (event.type == SDL_KEYDOWN && event.repeat == 0) {
            toggleFullscreen();
        }
        return;
    }
    const int virtualKeyCode = virtualKey(key);
    if (virtualKeyCode == 0) {
        return;
    }
    InputEvent keyEvent{event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown
                                                  : InputEvent::Kind::KeyUp};
    keyEvent.key = virtualKeyCode;
    keyEvent.modifiers = modifiersOf(event.keysym.mod);
    // The desktop took the keyboard (Alt+Tab): SDL lets go of the keys
    // held, which the player did not release here.
    keyEvent.keyboardLost = event.type == SDL_KEYUP && SDL_GetKeyboardFocus() != sdlWindow;
    pending.push_back(keyEvent);
}

void SdlHost::translateText(const SDL_TextInputEvent& event)
{
    const auto characters = codings::decodeUtf8(event.text);
    if (!characters) {
        return;
    }
    for (const char32_t character : *characters) {
        InputEvent text{InputEvent::Kind::Text};
        text.character = character;
        pending.push_back(text);
    }
}

// The program finishes its move, saves and ends in its own time; the
// player sees the window go at once, and hears no new sound.
void SdlHost::askToClose()
{
    pending.push_back(InputEvent{InputEvent::Kind::Close});
    if (!closing) {
        closing = true;
        atClose = currentSettings();
        // A window on a lost display is gone already; SDL would wait for it.
        if (!x11DisplayLost()) {
            SDL_HideWindow(sdlWindow);
        }
    }
}

// A window manager gives a full-screen window the display's bounds; on a
// bare X server nothing would, and SDL would take the window for the
// display's size all the same. The window takes the bounds itself first.
void SdlHost::coverDisplay()
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdlWindow), &bounds) == 0) {
        SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
        SDL_SetWindowSize(sdlWindow, bounds.w, bounds.h);
    }
}

void SdlHost::toggleFullscreen()
{
    if (fullscreen) {
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowSize(sdlWindow, windowedWidth, windowedHeight);
        SDL_SetWindowPosition(sdlWindow, windowedX, windowedY);
    } else {
        SDL_GetWindowSize(sdlWindow, &windowedWidth, &windowedHeight);
        SDL_GetWindowPosition(sdlWindow, &windowedX, &windowedY);
        windowedFrame = framePosition();
        coverDisplay();
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fullscreen = !fullscreen;
    mustPresent = true;
}

// Where the window's frame lies: the place a new window is given is the
// frame's, while SDL tells the place of what lies inside the frame.
SdlHost::Place SdlHost::framePosition() const
{
    Place place;
    SDL_GetWindowPosition(sdlWindow, &place.x, &place.y);
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(sdlWindow, &top, &left, nullptr, nullptr) == 0) {
        place.x -= left;
        place.y -= top;
    }
    return place;
}

WindowSettings SdlHost::currentSettings() const
{
    WindowSettings settings;
    settings.fullscreen = fullscreen;
    settings.width = windowedWidth;
    settings.height = windowedHeight;
    Place place = windowedFrame;
    if (!fullscreen) {
        SDL_GetWindowSize(sdlWindow, &settings.width, &settings.height);
        place = framePosition();
    }
    settings.x = place.x;
    settings.y = place.y;
    settings.scale = viewportOf(settings.width, settings.height).scale;
    settings.placed = placesWindows();
    return settings;
}

void SdlHost::present()
{
    if (closing) {
        return;
    }
    const std::uint64_t generation = screen().generation;
    if (!mustPresent && generation == presentedGeneration && !painter->sizeChanged(sdlWindow)) {
        return;
    }
    if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_HIDDEN) != 0) {
        SDL_ShowWindow(sdlWindow);
        everShown = true;
    }
    const KeyCursor cursor = keyCursor();
    const SDL_Rect cursorRect = cursor.shown ? SDL_Rect{cursor.rect.left, cursor.rect.top,
                                                        cursor.rect.right - cursor.rect.left,
                                                        cursor.rect.bottom - cursor.rect.top}
                                             : SDL_Rect{};
    if (!painter->paint(sdlWindow, screen(), mustPresent, cursorRect)) {
        return;
    }
    paintStatsPanel();
    presentedGeneration = generation;
    mustPresent = false;
}

bool SdlHost::panelKey(const SDL_KeyboardEvent& key)
{
    if (key.keysym.sym == SDLK_ESCAPE && (statsPanel != nullptr || escapeClosedPanel)) {
        escapeClosedPanel = key.type == SDL_KEYDOWN;
    } else if (key.keysym.sym != SDLK_F2 || statsTable == nullptr) {
        return false;
    }
    if (key.type != SDL_KEYDOWN || key.repeat != 0) {
        return true;
    }
    if (statsPanel != nullptr || key.keysym.sym == SDLK_ESCAPE) {
        statsPanel.reset();
    } else {
        statsPanel = panelFor(statsTable());
    }
    mustPresent = true;  // the picture whole again, the panel over it or not
    return true;
}

std::unique_ptr<StatsPanel> SdlHost::panelFor(TableRows rows) const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    SurfacePointer picture = drawStatsPanel(
        rows, panelScaleFor(rows, viewportOf(width, height).scale, width), width, height);
    if (picture == nullptr) {
        return nullptr;
    }
    return std::make_unique<StatsPanel>(
        StatsPanel{std::move(rows), width, height, std::move(picture)});
}

// Over the picture, after each paint of it: the picture's changes cover it.
// A window of another size (full screen, or a resize) gets it drawn anew.
void SdlHost::paintStatsPanel()
{
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (statsPanel == nullptr || surface == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    if (width != statsPanel->windowWidth || height != statsPanel->windowHeight) {
        statsPanel = panelFor(std::move(statsPanel->rows));
        if (statsPanel == nullptr) {
            return;
        }
    }
    SDL_Rect place = panelPlace(*statsPanel->picture, surface->w, surface->h);
    SDL_BlitSurface(statsPanel->picture.get(), nullptr, surface, &place);
    SDL_UpdateWindowSurfaceRects(sdlWindow, &place, 1);
}

void SdlHost::playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId)
{
    if (!closing) {
        audio->play(wave, size, resourceId);
    }
}

void SdlHost::raise()
{
    if (closing) {
        return;
    }
    if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED) != 0) {
        SDL_RestoreWindow(sdlWindow);
    }
    SDL_RaiseWindow(sdlWindow);
}

void SdlHost::setIcon(const std::uint32_t* rgba, int width, int height)
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(sdlWindow, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace device
