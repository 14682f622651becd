/*
 * Keeps a window's surface in step with the screen by comparing each new screen with a copy of the
 * last one painted. paint() finds the rectangle that changed, widens it by the cursor's old and
 * new places, clips it to what the window shows, and has paintArea() convert and scale just that.
 * The cursor's frame goes on top, then the screen is remembered and the touched window pixels are
 * sent out. Rectangles stay in screen pixels until the last step, where the viewport's margins and
 * scale turn them into window pixels.
 */
#include "platform/host/sdl/window_painter.h"

#include <algorithm>
#include <cstring>

#include "platform/device/key_cursor.h"

namespace device {

namespace {

bool rowsDiffer(const Screen& a, const Screen& b, int y)
{
    return std::memcmp(a.pixels[y], b.pixels[y], sizeof a.pixels[y]) != 0;
}

// Copies a row of `count` pixels of `bytes` each, every pixel `scale` times.
void widenRow(const std::uint8_t* from, std::uint8_t* to, int count, int bytes, int scale)
{
    // Four-byte pixels take copies of a fixed size; other sizes go through the general loop below.
    // Both go through memcpy, so neither row has to be aligned for a wider type.
    if (bytes == 4) {
        for (int i = 0; i < count; ++i) {
            std::uint32_t pixel;
            std::memcpy(&pixel, from + 4 * i, 4);
            for (int k = 0; k < scale; ++k) {
                std::memcpy(to, &pixel, 4);
                to += 4;
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < scale; ++k) {
            std::memcpy(to, from + bytes * i, static_cast<std::size_t>(bytes));
            to += bytes;
        }
    }
}

// Screen pixels in the surface's format: by shifts for the usual 32-bit
// formats, through SDL_MapRGB for any other.
void convertRow(const std::uint16_t* from, std::uint8_t* to, int count,
                const SDL_PixelFormat* format)
{
    const int bytes = format->BytesPerPixel;
    // A loss of 0 means the channel keeps all 8 bits, so shifting it into place gives the exact
    // value.
    const bool byShifts =
        bytes == 4 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
    for (int i = 0; i < count; ++i) {
        const Rgb colour = expandRgb565(from[i]);
        if (byShifts) {
            // Amask sets every alpha bit, making the pixel opaque; it is 0 in a format without
            // alpha.
            const Uint32 value = Uint32{colour.red} << format->Rshift |
                                 Uint32{colour.green} << format->Gshift |
                                 Uint32{colour.blue} << format->Bshift | format->Amask;
            std::memcpy(to + 4 * i, &value, 4);
        } else {
            const Uint32 value = SDL_MapRGB(format, colour.red, colour.green, colour.blue);
            std::memcpy(to + bytes * i, &value, static_cast<std::size_t>(bytes));
        }
    }
}

}  // namespace

bool sameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Both rectangles in one, on the screen; an empty one (w = 0) adds nothing.
SDL_Rect onScreenUnion(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect both = a;
    if (a.w == 0) {
        both = b;
    } else if (b.w != 0) {
        SDL_UnionRect(&a, &b, &both);
    }
    const SDL_Rect whole = {0, 0, ScreenWidth, ScreenHeight};
    SDL_Rect clipped{};
    // Clipping comes after joining, so the result can index the screen's pixels. Rectangles wholly
    // off the screen give w = 0, which callers take as empty.
    return SDL_IntersectRect(&both, &whole, &clipped) == SDL_TRUE ? clipped : SDL_Rect{};
}

Viewport viewportOf(int windowWidth, int windowHeight)
{
    // A window 2.5 screens wide and 3 high gets scale min(2, 3) = 2, and the spare half screen of
    // width leaves a quarter screen on the left. The lower bound of 1 keeps the scale usable as a
    // divisor in shownPart().
    const int scale = std::max(1, std::min(windowWidth / ScreenWidth, windowHeight / ScreenHeight));
    return {std::max(0, (windowWidth - ScreenWidth * scale) / 2),
            std::max(0, (windowHeight - ScreenHeight * scale) / 2), scale};
}

SDL_Rect shownPart(const Viewport& view, int windowWidth, int windowHeight)
{
    // The division drops a screen pixel only partly inside the window, so painting never runs past
    // the surface's edge. Only the left margin is subtracted, so the right one can push the
    // quotient above ScreenWidth; the clamp takes that off.
    const int width = std::clamp((windowWidth - view.left) / view.scale, 0, ScreenWidth);
    const int height = std::clamp((windowHeight - view.top) / view.scale, 0, ScreenHeight);
    return {0, 0, width, height};
}

SDL_Rect changedArea(const Screen& now, const Screen& before)
{
    int top = 0;
    while (top < ScreenHeight && !rowsDiffer(now, before, top)) {
        ++top;
    }
    if (top == ScreenHeight) {
        return {0, 0, 0, 0};
    }
    int bottom = ScreenHeight;
    // Needs no lower bound: row `top` is known to differ, so the loop stops there at the latest.
    while (!rowsDiffer(now, before, bottom - 1)) {
        --bottom;
    }
    int left = ScreenWidth;
    int right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint16_t* a = now.pixels[y];
        const std::uint16_t* b = before.pixels[y];
        int x = 0;
        // Each row is searched only outside the span found so far, so equal rows leave it alone.
        // If one row differs at 10 to 12 and the next only at 5, left goes 10, 5 and right stays
        // 13: a width of 8.
        while (x < left && a[x] == b[x]) {
            ++x;
        }
        left = std::min(left, x);
        int end = ScreenWidth;
        while (end > right && a[end - 1] == b[end - 1]) {
            --end;
        }
        right = std::max(right, end);
    }
    return {left, top, std::max(right - left, 0), bottom - top};
}

bool WindowPainter::sizeChanged(SDL_Window* window) const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return width != paintedWidth || height != paintedHeight;
}

bool WindowPainter::paint(SDL_Window* window, const Screen& screen, bool whole,
                          const SDL_Rect& cursor)
{
    // Asked for at each paint, because SDL invalidates the window's surface when the window is
    // resized.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return false;
    }
    // `painted` starts as null, so the first paint is whole. The old pointer is only compared,
    // never followed.
    whole =
        whole || surface != painted || surface->w != paintedWidth || surface->h != paintedHeight;
    const Viewport view = viewportOf(surface->w, surface->h);
    const SDL_Rect part = shownPart(view, surface->w, surface->h);
    SDL_Rect area = part;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    } else {
        SDL_Rect changed = changedArea(screen, shown);
        // The old place is included so that screen pixels wipe the old frame, the new one so that
        // it reaches the window. This also covers a cursor that appears, vanishes or changes size.
        if (!sameRect(cursor, cursorShown)) {
            changed = onScreenUnion(onScreenUnion(changed, cursorShown), cursor);
        }
        // What is painted anew covers the cursor: it is drawn again whole.
        if (changed.w > 0) {
            changed = onScreenUnion(changed, cursor);
        }
        // The changes may lie wholly in the part a small window cuts off; w = 0 then skips both
        // the painting and the window update.
        if (!SDL_IntersectRect(&changed, &part, &area)) {
            area.w = 0;
        }
    }
    if (area.w > 0 && area.h > 0) {
        paintArea(surface, view, screen, area);
    }
    // Set before paintCursor(), which reads the cursor from this member, and after the comparison
    // above, which needs the old one.
    cursorShown = cursor;
    paintCursor(surface, view, part);
    // The whole screen is remembered, even what the window cuts off: a window that grows is
    // painted whole anyway.
    std::memcpy(shown.pixels, screen.pixels, sizeof shown.pixels);
    painted = surface;
    paintedWidth = surface->w;
    paintedHeight = surface->h;
    if (whole) {
        SDL_UpdateWindowSurface(window);
    } else if (area.w > 0 && area.h > 0) {
        const SDL_Rect onWindow = {view.left + area.x * view.scale, view.top + area.y * view.scale,
                                   area.w * view.scale, area.h * view.scale};
        SDL_UpdateWindowSurfaceRects(window, &onWindow, 1);
    }
    return true;
}

void WindowPainter::paintCursor(SDL_Surface* surface, const Viewport& view,
                                const SDL_Rect& part) const
{
    const SDL_Rect& c = cursorShown;
    if (c.w == 0) {
        return;
    }
    const Uint32 colour = SDL_MapRGB(surface->format, KeyCursorColour.red, KeyCursorColour.green,
                                     KeyCursorColour.blue);
    // Capped by the cursor's own size, so that on a cursor one pixel high the bottom strip starts
    // at c.y and not above it.
    const int edge = std::min({KeyCursorEdge, c.w, c.h});
    const SDL_Rect sides[] = {{c.x, c.y, c.w, edge},
                              {c.x, c.y + c.h - edge, c.w, edge},
                              {c.x, c.y, edge, c.h},
                              {c.x + c.w - edge, c.y, edge, c.h}};
    for (const SDL_Rect& side : sides) {
        SDL_Rect shownSide{};
        // Strips are cut to the visible part, which keeps the frame out of the black margins.
        if (SDL_IntersectRect(&side, &part, &shownSide) == SDL_TRUE) {
            const SDL_Rect onWindow = {view.left + shownSide.x * view.scale,
                                       view.top + shownSide.y * view.scale,
                                       shownSide.w * view.scale, shownSide.h * view.scale};
            SDL_FillRect(surface, &onWindow, colour);
        }
    }
}

// The area converted once to the surface's format, then each pixel and
// each row repeated `scale` times.
void WindowPainter::paintArea(SDL_Surface* surface, const Viewport& view, const Screen& screen,
                              const SDL_Rect& area)
{
    const int bytes = surface->format->BytesPerPixel;
    const int pitch = area.w * bytes;
    // Rows are packed here without padding, so this `pitch` differs from the surface's own. The
    // buffer is a member so that its memory serves later paints.
    converted.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(area.h));
    for (int y = 0; y < area.h; ++y) {
        convertRow(&screen.pixels[area.y + y][area.x], converted.data() + y * pitch, area.w,
                   surface->format);
    }
    SDL_LockSurface(surface);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const std::size_t scaledBytes =
        static_cast<std::size_t>(pitch) * static_cast<std::size_t>(view.scale);
    for (int y = 0; y < area.h; ++y) {
        // With view.top 10, area.y 2 and scale 3, row y = 1 starts at window row 10 + 3 * 3 = 19
        // and fills rows 19 to 21.
        std::uint8_t* first = pixels + (view.top + (area.y + y) * view.scale) * surface->pitch +
                              (view.left + area.x * view.scale) * bytes;
        widenRow(converted.data() + y * pitch, first, area.w, bytes, view.scale);
        // Row 0 is the one widenRow() wrote; the copies span only the area's width, leaving
        // margins and unchanged pixels alone.
        for (int k = 1; k < view.scale; ++k) {
            std::memcpy(first + k * surface->pitch, first, scaledBytes);
        }
    }
    SDL_UnlockSurface(surface);
}

}  // namespace device
