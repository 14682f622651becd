// Paints the device's screen into an SDL window surface, scaled by the
// largest whole number that fits and centred on black, updating only the
// window pixels of screen pixels that changed since the last paint. A window
// smaller than the screen shows the screen's top-left part that fits.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/device/screen.h"

namespace device {

// Where the screen lies in a window of the given size: centred, or at the
// window's left or top edge where the window is narrower or lower than the
// screen at scale 1.
struct Viewport {
    int left;
    int top;
    int scale;  // window pixels a screen pixel
};
Viewport viewportOf(int windowWidth, int windowHeight);
// The screen pixels, from the top-left, that lie wholly inside the window.
SDL_Rect shownPart(const Viewport& view, int windowWidth, int windowHeight);

// The smallest rectangle, in screen pixels, holding every pixel in which
// the two screens differ; empty (w = 0) when they are the same.
SDL_Rect changedArea(const Screen& now, const Screen& before);

class WindowPainter {
public:
    // Paints what changed since the last paint; the whole window, margins
    // included, when `whole` is set or the window's surface is new or of
    // another size. The keyboard cursor (screen pixels; w = 0: none) is
    // drawn over the screen's picture. False when the window has no surface.
    bool paint(SDL_Window* window, const Screen& screen, bool whole, const SDL_Rect& cursor = {});
    // The window's size is not that of the last paint: it must be whole.
    bool sizeChanged(SDL_Window* window) const;

private:
    void paintArea(SDL_Surface* surface, const Viewport& view, const Screen& screen,
                   const SDL_Rect& area);
    // The cursor over the part of the screen the window shows.
    void paintCursor(SDL_Surface* surface, const Viewport& view, const SDL_Rect& part) const;

    Screen shown{};                  // the screen as last painted
    SDL_Rect cursorShown{};          // the keyboard cursor as last painted
    SDL_Surface* painted = nullptr;  // the surface it was painted on
    int paintedWidth = 0;
    int paintedHeight = 0;
    std::vector<std::uint8_t> converted;  // the area in the surface's format
};

}  // namespace device
