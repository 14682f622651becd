#include "platform/host/sdl/stats_panel.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/device/gdi/font.h"

namespace device {

namespace {

constexpr int Padding = 8;     // font pixels round the text, inside the frame
constexpr int Frame = 2;       // the frame's width, as the keyboard cursor's
constexpr int ColumnGap = 12;  // between two columns
constexpr int LineGap = 2;     // between two lines
constexpr SDL_Colour Background = {16, 24, 48, 255};
constexpr SDL_Colour Ink = {255, 255, 255, 255};
constexpr SDL_Colour Accent = {255, 216, 0, 255};  // the keyboard cursor's colour

constexpr const char* Title = "Statistics";
constexpr const char* NoGames = "No games counted yet.";
constexpr const char* Closing = "F2 or Escape closes this panel.";

int textWidth(const std::string& text)
{
    int width = 0;
    for (const char c : text) {
        width += gdi::glyphOf(static_cast<unsigned char>(c)).advance;
    }
    return width;
}

int lineHeight() { return gdi::bakedFontMetrics.height + LineGap; }

std::vector<int> columnWidths(const TableRows& rows)
{
    std::vector<int> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], textWidth(row[column]));
        }
    }
    return widths;
}

// Each part's columns, shown one part below the other.
using Parts = std::vector<std::vector<std::size_t>>;

int partWidth(const std::vector<int>& widths, const std::vector<std::size_t>& columns)
{
    int width = 0;
    for (const std::size_t column : columns) {
        width += widths[column] + (width == 0 ? 0 : ColumnGap);
    }
    return width;
}

// The columns in parts at most `limit` font pixels wide where they can be:
// each part the first two columns (the game type and level) and as many of
// the next as fit, one at least.
Parts partsFor(const std::vector<int>& widths, int limit)
{
    const std::size_t keys = std::min<std::size_t>(2, widths.size());
    std::vector<std::size_t> keyColumns;
    for (std::size_t column = 0; column < keys; ++column) {
        keyColumns.push_back(column);
    }
    Parts parts;
    std::vector<std::size_t> part = keyColumns;
    for (std::size_t column = keys; column < widths.size(); ++column) {
        std::vector<std::size_t> wider = part;
        wider.push_back(column);
        if (part.size() > keys && partWidth(widths, wider) > limit) {
            parts.push_back(part);
            wider = keyColumns;
            wider.push_back(column);
        }
        part = std::move(wider);
    }
    parts.push_back(part);
    return parts;
}

// The whole table in one part.
Parts onePart(const TableRows& rows) { return partsFor(columnWidths(rows), INT_MAX); }

// The panel's size in font pixels.
SDL_Point panelSize(const TableRows& rows, const Parts& parts)
{
    const std::vector<int> widths = columnWidths(rows);
    int textWide = std::max(textWidth(Closing), textWidth(NoGames));
    for (const auto& part : parts) {
        textWide = std::max(textWide, partWidth(widths, part));
    }
    const int tableLines =
        static_cast<int>(parts.size() * rows.size() + parts.size()) - 1;  // a line between parts
    const int lines = tableLines + (rows.size() <= 1 ? 1 : 0) + 4;
    return {textWide + 2 * (Padding + Frame), lines * lineHeight() + 2 * (Padding + Frame)};
}

class Painter {
public:
    Painter(SDL_Surface* surface, int scale) : surface_(surface), scale_(scale) {}

    void fill(int x, int y, int width, int height, SDL_Colour colour)
    {
        const SDL_Rect area = {x * scale_, y * scale_, width * scale_, height * scale_};
        SDL_FillRect(surface_, &area, SDL_MapRGB(surface_->format, colour.r, colour.g, colour.b));
    }

    // The text with its top-left corner at (x, top), font pixels.
    void text(const std::string& line, int x, int top, SDL_Colour colour)
    {
        const int baseline = top + gdi::bakedFontMetrics.ascent;
        for (const char c : line) {
            const gdi::Glyph& glyph = gdi::glyphOf(static_cast<unsigned char>(c));
            for (int row = 0; row < glyph.rows; ++row) {
                for (int column = 0; column < glyph.width; ++column) {
                    if (glyph.ink[row * glyph.width + column] != 0) {
                        fill(x + glyph.left + column, baseline - glyph.top + row, 1, 1, colour);
                    }
                }
            }
            x += glyph.advance;
        }
    }

private:
    SDL_Surface* surface_;
    int scale_;
};

}  // namespace

int panelScaleFor(const TableRows& rows, int scale, int windowWidth)
{
    const int width = panelSize(rows, onePart(rows)).x;
    return std::max(1, std::min(scale, windowWidth / width));
}

SurfacePointer drawStatsPanel(const TableRows& rows, int scale, int windowWidth)
{
    const std::vector<int> widths = columnWidths(rows);
    const Parts parts = partsFor(widths, windowWidth / scale - 2 * (Padding + Frame));
    const SDL_Point size = panelSize(rows, parts);
    SurfacePointer surface(SDL_CreateRGBSurfaceWithFormat(0, size.x * scale, size.y * scale, 32,
                                                          SDL_PIXELFORMAT_RGB888));
    if (surface == nullptr) {
        return nullptr;
    }
    Painter paint(surface.get(), scale);
    paint.fill(0, 0, size.x, size.y, Accent);
    paint.fill(Frame, Frame, size.x - 2 * Frame, size.y - 2 * Frame, Background);
    const int left = Frame + Padding;
    int top = Frame + Padding;
    paint.text(Title, left, top, Accent);
    top += 2 * lineHeight();
    for (const auto& part : parts) {
        for (std::size_t line = 0; line < rows.size(); ++line) {
            int x = left;
            for (const std::size_t column : part) {
                const std::string cell = column < rows[line].size() ? rows[line][column] : "";
                const bool leftAligned = column < 2 || column + 1 == widths.size();
                const int at = leftAligned ? x : x + widths[column] - textWidth(cell);
                paint.text(cell, at, top, line == 0 ? Accent : Ink);
                x += widths[column] + ColumnGap;
            }
            top += lineHeight();
        }
        top += lineHeight();
    }
    top -= lineHeight();
    if (rows.size() <= 1) {
        paint.text(NoGames, left, top, Ink);
        top += lineHeight();
    }
    paint.text(Closing, left, top + lineHeight(), Accent);
    return surface;
}

SDL_Rect panelPlace(const SDL_Surface& panel, int windowWidth, int windowHeight)
{
    return {std::max(0, (windowWidth - panel.w) / 2), std::max(0, (windowHeight - panel.h) / 2),
            panel.w, panel.h};
}

}  // namespace device
