/*
 * Lays text out as rectangles, one for each set cell of a small bitmap font, and then measures how
 * much of a pixel the smoothed shape covers. The layout also fixes the blur, so it has to be made
 * before coverage can be asked for. Coverage comes from sampling points inside the pixel: at each
 * one the blurred rectangles are summed and the sum is compared with one half.
 */
#include "tools/art/font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FontWidth = 5;
constexpr int FontHeight = 7;
// One empty column separates neighbouring letters.
constexpr int Advance = FontWidth + 1;
constexpr int Supersampling = 4;

struct Letter {
    char character;
    const char* rows[FontHeight];
};

// The letters of the title picture.
constexpr Letter Font[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

// Null for a character without a pattern, such as a space or a small letter; the layout then
// leaves its place blank but still advances.
const Letter* findLetter(char character)
{
    for (const Letter& letter : Font) {
        if (letter.character == character) {
            return &letter;
        }
    }
    return nullptr;
}

// Fraction of a Gaussian of width `blur` centred at x that lies in [from, to].
double spread(double x, double from, double to, double blur)
{
    // The error function gives the Gaussian's integral in closed form; `blur` is its standard
    // deviation and must be above zero. A point on the edge of a very wide interval gets 0.5,
    // which is why a long straight edge stays in place at the threshold.
    const double scale = 1 / (blur * std::sqrt(2.0));
    return 0.5 * (std::erf((to - x) * scale) - std::erf((from - x) * scale));
}

// The smoothed letters at one point: above one half is inside.
double field(const Text& text, double grow, double x, double y)
{
    // Four deviations beyond the widened edge a cell adds next to nothing, so skipping it saves
    // work without visibly moving the outline.
    const double reach = 4 * text.blur + grow;
    double sum = 0;
    for (const Text::Cell& cell : text.cells) {
        if (x < cell.left - reach || x > cell.right + reach || y < cell.top - reach ||
            y > cell.bottom + reach) {
            continue;
        }
        // A round Gaussian is the product of its two axes. Without `grow`, cells that touch add up
        // to exactly the blur of their union, so no seam shows between them; with it they overlap
        // and the sum may pass one, which the threshold tolerates.
        sum += spread(x, cell.left - grow, cell.right + grow, text.blur) *
               spread(y, cell.top - grow, cell.bottom + grow, text.blur);
    }
    return sum;
}

}  // namespace

Text layoutText(const std::string& text, double width, double height)
{
    Text layout;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Letter* letter = findLetter(text[i]);
        for (int row = 0; letter != nullptr && row < FontHeight; ++row) {
            for (int column = 0; column < FontWidth; ++column) {
                if (letter->rows[row][column] == '#') {
                    // For the third letter (i = 2), column 1 and a width of 3, left is (2 * 6 + 1)
                    // * 3 = 39.
                    const double left = (static_cast<double>(i) * Advance + column) * width;
                    layout.cells.push_back({left, row * height, left + width, (row + 1) * height});
                }
            }
        }
    }
    // The last letter has no gap after it: three letters span 3 * 6 - 1 = 17 columns.
    layout.width = (static_cast<double>(text.size()) * Advance - 1) * width;
    layout.height = FontHeight * height;
    // Tied to the smaller side so that thin strokes survive: with square cells, even a lone cell
    // still reaches about 0.7 at its centre, above the threshold.
    layout.blur = 0.36 * std::min(width, height);
    return layout;
}

double textCoverage(const Text& text, double grow, int x, int y)
{
    int inside = 0;
    for (int sy = 0; sy < Supersampling; ++sy) {
        for (int sx = 0; sx < Supersampling; ++sx) {
            // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625 and
            // 0.875, so coverage moves in steps of 1/16.
            const double px = x + (sx + 0.5) / Supersampling;
            const double py = y + (sy + 0.5) / Supersampling;
            inside += field(text, grow, px, py) > 0.5 ? 1 : 0;
        }
    }
    return static_cast<double>(inside) / (Supersampling * Supersampling);
}
