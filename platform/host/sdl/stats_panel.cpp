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

// Numbers of this many digits and more show in millions.
constexpr std::size_t CompactDigits = 8;

bool allDigits(const std::string& word)
{
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A word of CompactDigits digits or more as a player reads a large number:
// in millions, with one decimal below a hundred million, cut rather than
// rounded up ("12.3M", "4294M"); any other word as it is.
std::string compactWord(const std::string& word)
{
    if (word.size() < CompactDigits || !allDigits(word)) {
        return word;
    }
    const std::string millions = word.substr(0, word.size() - 6);
    return (millions.size() < 3 ? millions + '.' + word[millions.size()] : millions) + 'M';
}

std::string compactCell(const std::string& cell)
{
    std::string shown;
    std::size_t start = 0;
    while (start <= cell.size()) {
        const std::size_t space = std::min(cell.find(' ', start), cell.size());
        shown += compactWord(cell.substr(start, space - start));
        if (space < cell.size()) {
            shown += ' ';
        }
        start = space + 1;
    }
    return shown;
}

// The cells as the panel shows them: large numbers compact.
TableRows shownCells(const TableRows& rows)
{
    TableRows shown = rows;
    for (auto& row : shown) {
        for (auto& cell : row) {
            cell = compactCell(cell);
        }
    }
    return shown;
}

// The text in lines at most `width` font pixels wide where its words allow:
// each line as many words as fit, one at least.
std::vector<std::string> wrapped(const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size() || lines.empty()) {
        std::size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        while (end < text.size()) {
            std::size_t next = text.find(' ', end + 1);
            next = next == std::string::npos ? text.size() : next;
            if (textWidth(text.substr(start, next - start)) > width) {
                break;
            }
            end = next;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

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

// A part of the table, shown below the one before it: the first two columns
// (the game type and level) and as many of the next as fit, one at least.
// Where one is still wider than the window, the cells of its last column
// wrap at their spaces at `wrapAt` font pixels.
struct Part {
    std::vector<std::size_t> columns;
    int wrapAt = INT_MAX;

    bool wraps(std::size_t column) const { return wrapAt != INT_MAX && column == columns.back(); }
};
using Parts = std::vector<Part>;

int partWidth(const std::vector<int>& widths, const std::vector<std::size_t>& columns)
{
    int width = 0;
    for (const std::size_t column : columns) {
        width += widths[column] + (width == 0 ? 0 : ColumnGap);
    }
    return width;
}

// The columns in parts at most `limit` font pixels wide where they can be.
Parts partsFor(const std::vector<int>& widths, int limit)
{
    const std::size_t keys = std::min<std::size_t>(2, widths.size());
    std::vector<std::size_t> keyColumns;
    for (std::size_t column = 0; column < keys; ++column) {
        keyColumns.push_back(column);
    }
    std::vector<std::vector<std::size_t>> columns;
    std::vector<std::size_t> part = keyColumns;
    for (std::size_t column = keys; column < widths.size(); ++column) {
        std::vector<std::size_t> wider = part;
        wider.push_back(column);
        if (part.size() > keys && partWidth(widths, wider) > limit) {
            columns.push_back(part);
            wider = keyColumns;
            wider.push_back(column);
        }
        part = std::move(wider);
    }
    columns.push_back(part);
    Parts parts;
    for (auto& shown : columns) {
        Part next{std::move(shown)};
        if (partWidth(widths, next.columns) > limit && next.columns.size() > 1) {
            const std::vector<std::size_t> before(next.columns.begin(), next.columns.end() - 1);
            next.wrapAt = std::max(1, limit - partWidth(widths, before) - ColumnGap);
        }
        parts.push_back(std::move(next));
    }
    return parts;
}

// The whole table in one part.
Parts onePart(const TableRows& rows) { return partsFor(columnWidths(rows), INT_MAX); }

// A cell's lines in a part; a row shorter than the headings has empty cells.
std::vector<std::string> cellLines(const TableRows& rows, std::size_t line, std::size_t column,
                                   const Part& part)
{
    const std::string cell = column < rows[line].size() ? rows[line][column] : "";
    return part.wraps(column) ? wrapped(cell, part.wrapAt) : std::vector<std::string>{cell};
}

// A row's height in a part, in lines: only its last column wraps.
int rowLines(const TableRows& rows, std::size_t line, const Part& part)
{
    return static_cast<int>(cellLines(rows, line, part.columns.back(), part).size());
}

// The columns' widths in a part: a wrapped one as wide as its widest line.
std::vector<int> partWidths(const TableRows& rows, const Part& part)
{
    std::vector<int> widths = columnWidths(rows);
    const std::size_t last = part.columns.back();
    if (part.wraps(last)) {
        widths[last] = 0;
        for (std::size_t line = 0; line < rows.size(); ++line) {
            for (const std::string& text : cellLines(rows, line, last, part)) {
                widths[last] = std::max(widths[last], textWidth(text));
            }
        }
    }
    return widths;
}

// The table as the panel shows it: its parts, each with the first `shown`
// rows (the headings among them).
struct Layout {
    Parts parts;
    std::size_t shown;
};

Layout wholeTable(const TableRows& rows, Parts parts) { return {std::move(parts), rows.size()}; }

// The line under a table cut short.
std::string moreRows(const TableRows& rows, const Layout& layout)
{
    return "and " + std::to_string(rows.size() - layout.shown) + " more: see orbshift --stats";
}

// The panel's size in font pixels.
SDL_Point panelSize(const TableRows& rows, const Layout& layout)
{
    const bool cut = layout.shown < rows.size();
    int textWide = std::max(textWidth(Closing), textWidth(NoGames));
    if (cut) {
        textWide = std::max(textWide, textWidth(moreRows(rows, layout)));
    }
    int tableLines = -1;  // a line between parts
    for (const auto& part : layout.parts) {
        textWide = std::max(textWide, partWidth(partWidths(rows, part), part.columns));
        for (std::size_t line = 0; line < layout.shown; ++line) {
            tableLines += rowLines(rows, line, part);
        }
        ++tableLines;
    }
    const int lines = tableLines + (rows.size() <= 1 || cut ? 1 : 0) + 4;
    return {textWide + 2 * (Padding + Frame), lines * lineHeight() + 2 * (Padding + Frame)};
}

// The parts with as many rows as fit `height` font pixels: the headings
// and one row at least.
Layout layoutFor(const TableRows& rows, Parts parts, int height)
{
    Layout layout = wholeTable(rows, std::move(parts));
    while (layout.shown > 2 && panelSize(rows, layout).y > height) {
        --layout.shown;
    }
    return layout;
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
    const TableRows shown = shownCells(rows);
    const int width = panelSize(shown, wholeTable(shown, onePart(shown))).x;
    return std::max(1, std::min(scale, windowWidth / width));
}

SurfacePointer drawStatsPanel(const TableRows& table, int scale, int windowWidth, int windowHeight)
{
    const TableRows rows = shownCells(table);
    const std::size_t columns = columnWidths(rows).size();
    const Layout layout =
        layoutFor(rows, partsFor(columnWidths(rows), windowWidth / scale - 2 * (Padding + Frame)),
                  windowHeight / scale);
    const SDL_Point size = panelSize(rows, layout);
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
    for (const auto& part : layout.parts) {
        const std::vector<int> widths = partWidths(rows, part);
        for (std::size_t line = 0; line < layout.shown; ++line) {
            int x = left;
            for (const std::size_t column : part.columns) {
                const bool leftAligned = column < 2 || column + 1 == columns;
                int lineTop = top;
                for (const std::string& text : cellLines(rows, line, column, part)) {
                    const int at = leftAligned ? x : x + widths[column] - textWidth(text);
                    paint.text(text, at, lineTop, line == 0 ? Accent : Ink);
                    lineTop += lineHeight();
                }
                x += widths[column] + ColumnGap;
            }
            top += rowLines(rows, line, part) * lineHeight();
        }
        top += lineHeight();
    }
    top -= lineHeight();
    if (rows.size() <= 1 || layout.shown < rows.size()) {
        paint.text(rows.size() <= 1 ? NoGames : moreRows(rows, layout), left, top, Ink);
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
