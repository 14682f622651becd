#include "tools/art/glyphs.h"

#include <cstring>

namespace {

constexpr int StrokeWidth = 5;
constexpr int StrokeHeight = 6;

// Stroke patterns, 5 x 6, '#' a stroke pixel, in GlyphOrder.
constexpr const char* Patterns[GlyphCount][StrokeHeight] = {
    {".###.", "#...#", "#...#", "#...#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "...#.", "..#..", ".#...", "#####"},  // 2
    {"####.", "....#", ".###.", "....#", "....#", "####."},  // 3
    {"...#.", "..##.", ".#.#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "####."},  // 5
    {".###.", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#..."},  // 7
    {".###.", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", ".###."},  // 9
    {"....#", "...#.", "..#..", "..#..", ".#...", "#...."},  // /
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#"},  // A
    {".###.", "#...#", "#....", "#....", "#...#", ".###."},  // C
    {"#####", "#....", "####.", "#....", "#....", "#####"},  // E
    {".###.", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#...."},  // P
    {"####.", "#...#", "#...#", "####.", "#..#.", "#...#"},  // R
    {".####", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},  // V
    {"#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#"},  // X
};

// The outline's four blue-greys: lit and shaded sides of the strokes, each
// for pixels beside a stroke and for pixels only touching one at a corner.
const Colour OutlineShades[4] = {rgb(214, 222, 240), rgb(150, 162, 192), rgb(118, 128, 158),
                                 rgb(84, 92, 118)};

bool stroke(int index, int x, int y)
{
    const int px = x - 1;
    const int py = y - 1;
    return px >= 0 && py >= 0 && px < StrokeWidth && py < StrokeHeight &&
           Patterns[index][py][px] == '#';
}

// Which outline shade pixel (x, y) takes, or -1 when it touches no stroke.
int outlineShade(int index, int x, int y)
{
    bool beside = false;
    bool touching = false;
    int towardsStroke = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx != 0 || dy != 0) && stroke(index, x + dx, y + dy)) {
                touching = true;
                beside = beside || dx == 0 || dy == 0;
                towardsStroke += dx + dy;
            }
        }
    }
    if (!touching) {
        return -1;
    }
    // Light comes from the top left: pixels with the stroke below or right are lit.
    return (beside ? 0 : 2) + (towardsStroke >= 0 ? 0 : 1);
}

}  // namespace

Colour glyphKeyColour() { return rgb(204, 204, 255); }

Image drawGlyph(char character)
{
    const int index = static_cast<int>(std::strchr(GlyphOrder, character) - GlyphOrder);
    Image image(GlyphSize, GlyphSize, glyphKeyColour());
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            const int shade = outlineShade(index, x, y);
            // The top-left pixel is the key the game reads: it stays key.
            if (!stroke(index, x, y) && shade >= 0 && (x != 0 || y != 0)) {
                image.at(x, y) = OutlineShades[shade];
            }
        }
    }
    return image;
}
