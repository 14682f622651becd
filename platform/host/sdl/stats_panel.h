// The statistics panel the window shows over its picture (F2): the table
// the program gives (device::SavedStateCommands::statsTable) in the device's
// dialog font, on a surface of its own, never in the device's screen.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/api/program.h"

namespace device {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePointer = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The panel while it shows: its table, and its picture for the window's
// size it was drawn at.
struct StatsPanel {
    TableRows rows;
    int windowWidth = 0;
    int windowHeight = 0;
    SurfacePointer picture;
};

// The panel at `scale` window pixels a font pixel: a title, the rows (the
// first the headings; the columns after the first two right-aligned but
// the last), and how to close it. A table wider than `windowWidth` shows in
// parts one below the other, each with the first two columns, a part too
// wide with one column of its own wrapping that column's cells; one higher
// than `windowHeight` shows its first rows and how many more there are.
// Numbers of eight digits and more show in millions. Null when SDL cannot
// make the surface.
SurfacePointer drawStatsPanel(const TableRows& table, int scale, int windowWidth, int windowHeight);

// The largest scale, at most `scale`, at which the panel fits the window's
// width; at least 1.
int panelScaleFor(const TableRows& rows, int scale, int windowWidth);

// Where the panel lies in a window: centred, or at the window's left or top
// edge where the window is narrower or lower.
SDL_Rect panelPlace(const SDL_Surface& panel, int windowWidth, int windowHeight);

}  // namespace device
