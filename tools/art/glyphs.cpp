/*
 * Draws one status character as a small opaque tile. The character's position in the glyph order
 * selects its stroke pattern, and the tile starts out filled with the key colour, over which the
 * stroke pixels are painted in a shade that depends on their row alone. The pattern table and the
 * glyph order must therefore stay in the same sequence, and a new character needs an entry in
 * both.
 */
#include "tools/art/glyphs.h"

#include <cstring>

namespace {

constexpr int StrokeWidth = 5;
constexpr int StrokeHeight = 7;

// Stroke patterns, 5 x 7, '#' a stroke pixel, in GlyphOrder.
constexpr const char* Patterns[GlyphCount][StrokeHeight] = {
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},  // 2
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},  // 9
    {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},  // /
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},  // C
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},  // X
};

// Strokes are solid, lit from above: bright blue-grey at the top row,
// shading to a deeper one at the bottom.
const Colour TopShade = rgb(238, 242, 255);
const Colour BottomShade = rgb(168, 182, 226);

// The pattern is set one pixel in from the top and left, filling columns 1 to 5 and rows 1 to 7 of
// the tile. Row 0 and columns 0, 6 and 7 thus keep the key colour. The range test comes first
// because it guards the table lookup.
bool stroke(int index, int x, int y)
{
    const int px = x - 1;
    const int py = y - 1;
    return px >= 0 && py >= 0 && px < StrokeWidth && py < StrokeHeight &&
           Patterns[index][py][px] == '#';
}

}  // namespace

// No stroke may have this colour or it would be skipped too. The gradient keeps clear of it: blue
// is 255 only in the top stroke row, where red is 238 and not 204.
Colour glyphKeyColour() { return rgb(204, 204, 255); }

Image drawGlyph(char character)
{
    // The character must be one of GlyphOrder, as the distance is only meaningful when the search
    // succeeds. The string's terminating zero does not qualify either: it would be found at
    // GlyphCount, one past the last pattern.
    const int index = static_cast<int>(std::strchr(GlyphOrder, character) - GlyphOrder);
    Image image(GlyphSize, GlyphSize, glyphKeyColour());
    for (int y = 0; y < GlyphSize; ++y) {
        // Row 1 gives 0 and row 7 gives 1, so the shades span the strokes exactly; row 4 lies
        // halfway. Row 0 gives a value below zero, which goes unused because no stroke reaches
        // that row.
        const Colour shade = mix(TopShade, BottomShade, (y - 1.0) / (StrokeHeight - 1));
        for (int x = 0; x < GlyphSize; ++x) {
            if (stroke(index, x, y)) {
                image.at(x, y) = shade;
            }
        }
    }
    return image;
}
