// The desktop host: the screen in a resizable SDL window, scaled by whole
// numbers on black, the mouse as the stylus, the keyboard, and SDL audio.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/api/program.h"
#include "platform/device/host.h"
#include "platform/host/sdl/window_settings.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;

namespace device {

class SdlAudio;
class WindowPainter;
struct StatsPanel;

struct SdlHostOptions {
    int scale = 0;  // window pixels a screen pixel at start; 0: the kept or the desktop's
    bool fullscreen = false;
    std::string settingsFile;  // where the window is kept between runs; empty: not kept
    // The table F2 shows over the picture; null: F2 goes to the program.
    TableRows (*statsTable)() = nullptr;
};

class SdlHost final : public Host {
public:
    // Opens the window (and the audio device when there is one); null with
    // one line for the user in `error` when no window can be opened.
    static std::unique_ptr<SdlHost> open(const SdlHostOptions& options, std::string& error);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    std::uint32_t now() override;
    // Presents the screen when it changed (the first time showing the
    // window), then waits for an SDL event.
    void idle(std::uint32_t milliseconds) override;
    // Pushes an event of no meaning, which ends SDL's wait.
    void wake() override;
    // Closing the window, SIGINT, SIGTERM and SIGHUP arrive as Close, and
    // hide the window for good: nothing is shown or played after it.
    bool pollEvent(InputEvent& event) override;
    void playSound(const std::uint8_t* wave, std::size_t size, unsigned resourceId) override;
    void setIcon(const std::uint32_t* rgba, int width, int height) override;
    void raise() override;

    SDL_Window* window() const { return sdlWindow; }
    // Whether the statistics panel shows (F2 opens and closes it, Escape
    // closes it).
    bool showsStatsPanel() const { return statsPanel != nullptr; }

private:
    SdlHost() = default;
    void present();
    // SDL's events as the device's, queued in `pending`: one function a family.
    void translate(const SDL_Event& event);
    void translateWindow(const SDL_WindowEvent& event);
    void translateButton(const SDL_MouseButtonEvent& event);
    void translateMotion(const SDL_MouseMotionEvent& event);
    void translateWheel(const SDL_MouseWheelEvent& event);
    void translateKey(const SDL_KeyboardEvent& event);
    void translateText(const SDL_TextInputEvent& event);
    void askToClose();
    void toggleFullscreen();
    // F2 and Escape for the panel; false for a key the program takes.
    bool panelKey(const SDL_KeyboardEvent& key);
    // The panel of `rows` drawn for the window as it is; null when SDL
    // cannot make its picture.
    std::unique_ptr<StatsPanel> panelFor(TableRows rows) const;
    void paintStatsPanel();
    void coverDisplay();
    struct Place {
        int x = 0;
        int y = 0;
    };
    Place framePosition() const;
    WindowSettings currentSettings() const;

    SDL_Window* sdlWindow = nullptr;
    std::unique_ptr<WindowPainter> painter;
    std::unique_ptr<SdlAudio> audio;
    std::uint64_t startTicks = 0;
    std::uint64_t presentedGeneration = 0;
    bool wakerStarted = false;
    bool mustPresent = true;  // the window was exposed or resized
    bool stylusHeld = false;
    bool closing = false;  // a close was asked for: the window is hidden
    bool everShown = false;
    std::string settingsFile;
    TableRows (*statsTable)() = nullptr;
    std::unique_ptr<StatsPanel> statsPanel;
    bool escapeClosedPanel = false;  // its release is the panel's too
    WindowSettings atClose;          // the window as it was when the close hid it
    bool fullscreen = false;
    int windowedWidth = 0;  // the window's place and size before full screen
    int windowedHeight = 0;
    int windowedX = 0;
    int windowedY = 0;
    Place windowedFrame;  // the window's frame there
    std::deque<InputEvent> pending;
};

}  // namespace device
