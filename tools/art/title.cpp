/*
 * Paints the title picture from back to front: sky with stars, the name, the board, then the
 * buttons and the gems between them. Later steps blend over or replace earlier pixels, so the call
 * order in drawTitle decides what covers what. Board positions come from cellLeft and cellTop,
 * where cells 1 to 11 are the playing field and 0 and 12 the launcher ring around it. Star
 * positions and gem colours come from seeded sequences, so adding, removing or reordering a draw
 * changes everything drawn later from that sequence.
 */
#include "tools/art/title.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "tools/art/font.h"
#include "tools/art/gem.h"

namespace {

// A fixed sequence, so that every run draws the same board.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state_(seed) {}
    // Returns 0 to bound - 1; bound must be positive. The state wraps modulo 2^32, where low bits
    // repeat quickly (the lowest simply alternates), so the upper 16 bits are used.
    int next(int bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(bound));
    }

private:
    std::uint32_t state_;
};

constexpr int Cell = 13;
constexpr int BoardCells = 11;
constexpr int BoardLeft = 36;  // the launcher ring's top-left corner
constexpr int BoardTop = 47;

void drawBackground(Image& image)
{
    // The centre of the 13 x 13 cells including the ring: 36 + 6.5 * 13 = 120.5.
    const double glowX = BoardLeft + 6.5 * Cell;
    const double glowY = BoardTop + 6.5 * Cell;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Colour colour = mix(rgb(30, 22, 70), rgb(6, 6, 22), y / double(image.height));
            // The factor 1.1 flattens the glow slightly. At a distance of 1 its weight has dropped
            // from 0.5 to 0.5 * exp(-2), about 0.07.
            const double distance = std::hypot(x - glowX, (y - glowY) * 1.1) / 120;
            colour = mix(colour, rgb(46, 40, 110), 0.5 * std::exp(-distance * distance * 2));
            image.at(x, y) = colour;
        }
    }
    Sequence stars(7);
    for (int i = 0; i < 70; ++i) {
        // Separate statements fix the order of the three draws, which would be unspecified among
        // the arguments of one call.
        const int x = stars.next(image.width);
        const int y = stars.next(image.height);
        const double brightness = 0.25 + stars.next(60) / 100.0;
        image.at(x, y) = mix(image.at(x, y), rgb(220, 225, 255), brightness);
    }
}

// The right and bottom bounds are included, so equal bounds still draw one pixel row or column.
void fillRect(Image& image, int left, int top, int right, int bottom, const Colour& colour)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            image.at(x, y) = over(colour, image.at(x, y));
        }
    }
}

void drawName(Image& image)
{
    const Text name = layoutText("ORBSHIFT", 4.4, 4.4);
    const int left = static_cast<int>((image.width - name.width) / 2);
    const int top = 7;
    constexpr double Bold = 0.4;
    constexpr double Outline = Bold + 1.5;
    // Leaves room for the outline and for the shadow, shifted 2 right and 3 down. It must stay
    // below `top`, or the loop would start above the picture.
    const int margin = 6;
    for (int y = -margin; y < name.height + margin; ++y) {
        for (int x = -margin; x < name.width + margin; ++x) {
            Colour& pixel = image.at(left + x, top + y);
            // Shadow, outline and fill go down in this order, each covering part of the one
            // before.
            pixel = over(rgb(0, 0, 0), pixel, 0.6 * textCoverage(name, Outline, x - 2, y - 3));
            pixel = over(rgb(44, 18, 64), pixel, textCoverage(name, Outline, x, y));
            const double height = (y + 0.5) / name.height;
            // The first blend is complete at half height, where the second begins, so the three
            // colours join without a step.
            Colour fill = mix(rgb(255, 246, 170), rgb(255, 196, 60), smoothstep(0.0, 0.5, height));
            fill = mix(fill, rgb(240, 110, 30), smoothstep(0.5, 1.0, height));
            pixel = over(fill, pixel, textCoverage(name, Bold, x, y));
        }
    }
}

int cellLeft(int column) { return BoardLeft + Cell * column; }
int cellTop(int row) { return BoardTop + Cell * row; }

void drawPanel(Image& image)
{
    const int left = cellLeft(1) - 2;
    const int top = cellTop(1) - 2;
    const int right = cellLeft(BoardCells + 1) + 1;
    const int bottom = cellTop(BoardCells + 1) + 1;
    // The light rectangle is one pixel larger on each side, so filling the inside next leaves a
    // thin frame. Its bottom and right edges are then darkened to look raised.
    fillRect(image, left - 1, top - 1, right + 1, bottom + 1, rgb(120, 130, 200));
    fillRect(image, left, top, right, bottom, rgb(8, 8, 20));
    fillRect(image, left - 1, bottom + 1, right + 1, bottom + 1, rgb(50, 54, 110));
    fillRect(image, right + 1, top - 1, right + 1, bottom + 1, rgb(50, 54, 110));
    for (int row = 1; row <= BoardCells; ++row) {
        for (int column = 1; column <= BoardCells; ++column) {
            // Fills 12 of the 13 pixels, leaving a one-pixel grid line between cells.
            fillRect(image, cellLeft(column), cellTop(row), cellLeft(column) + Cell - 2,
                     cellTop(row) + Cell - 2, rgb(16, 16, 36));
        }
    }
}

void placeGem(Image& image, int colour, int size, int column, int row)
{
    const int inset = (Cell - size) / 2;
    image.paste(drawMarkedGem(colour, size), cellLeft(column) + inset, cellTop(row) + inset);
}

// Takes 44 colours from the shared sequence before the board does, so a change here recolours the
// board too. The ring's four corners stay empty.
void drawLaunchers(Image& image, Sequence& colours)
{
    for (int i = 1; i <= BoardCells; ++i) {
        placeGem(image, colours.next(GemColourCount), 9, i, 0);
        placeGem(image, colours.next(GemColourCount), 9, BoardCells + 1, i);
        placeGem(image, colours.next(GemColourCount), 9, i, BoardCells + 1);
        placeGem(image, colours.next(GemColourCount), 9, 0, i);
    }
}

// A gem shot in from the right launcher of `row`, sliding left, with its trail.
void drawSlidingGem(Image& image, int colour, int row, int column)
{
    const Image gem = drawMarkedGem(colour, 11);
    // Samples the trail's colour from the gem itself, a little below its centre.
    const Colour tint = gem.at(5, 7);
    const int top = cellTop(row) + 3;
    const int from = cellLeft(column) + 6;
    const int to = cellLeft(BoardCells + 1);
    for (int x = from; x < to; ++x) {
        // Falls from 1 at the gem's centre towards 0 at the right launcher.
        const double fade = 1 - (x - from) / double(to - from);
        for (int y = top; y < top + 7; ++y) {
            // Full strength on the middle of the seven rows, 0.25 on the outermost two.
            const double edge = 1 - std::abs(y - top - 3) / 4.0;
            image.at(x, y) = over(tint, image.at(x, y), 0.8 * fade * edge);
        }
    }
    placeGem(image, colour, 11, column, row);
}

void drawBoard(Image& image)
{
    drawPanel(image);
    Sequence colours(2024);
    drawLaunchers(image, colours);
    constexpr int SlideRow = 6;
    constexpr int SlideColumn = 8;
    for (int row = 1; row <= BoardCells; ++row) {
        for (int column = 1; column <= BoardCells; ++column) {
            const bool checker = (row + column) % 2 == 0;
            const bool sliding = row == SlideRow && column >= SlideColumn;
            // The draw comes last, so skipped cells use up no number. A result of 0 leaves the
            // cell empty, about one time in nine.
            if (checker && !sliding && colours.next(9) != 0) {
                placeGem(image, colours.next(GemColourCount), 11, column, row);
            }
        }
    }
    // Drawn after the board, in the stretch of its row that the loop kept free.
    drawSlidingGem(image, 3, SlideRow, SlideColumn);
}

void drawButton(Image& image, const title::Region& rect, const std::string& label,
                const Colour& light, const Colour& dark)
{
    fillRect(image, rect.left, rect.top, rect.right, rect.bottom, rgb(250, 212, 110));
    for (int y = rect.top + 1; y < rect.bottom; ++y) {
        // Runs from 0 on the first inner row to 1 on the last: for top 10 and bottom 30, row 11
        // gives 0 / 18 and row 29 gives 18 / 18. A button needs at least four rows, or the divisor
        // is not positive.
        const double t = (y - rect.top - 1) / double(rect.bottom - rect.top - 2);
        fillRect(image, rect.left + 1, y, rect.right - 1, y, mix(light, dark, t));
    }
    fillRect(image, rect.left + 1, rect.top + 1, rect.right - 1, rect.top + 1,
             mix(light, rgb(255, 255, 255), 0.5));
    fillRect(image, rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom - 1,
             scaled(dark, 0.6));
    const Text text = layoutText(label, 1.6, 2.0);
    const int left =
        rect.left + static_cast<int>(std::lround((rect.right - rect.left + 1 - text.width) / 2));
    const int top =
        rect.top + static_cast<int>(std::lround((rect.bottom - rect.top + 1 - text.height) / 2));
    // One extra row and column hold the label's shadow, which lies one pixel right and down.
    for (int y = 0; y < text.height + 1; ++y) {
        for (int x = 0; x < text.width + 1; ++x) {
            Colour& pixel = image.at(left + x, top + y);
            pixel = over(scaled(dark, 0.35), pixel, textCoverage(text, 0, x - 1, y - 1));
            pixel = over(rgb(255, 255, 255), pixel, textCoverage(text, 0, x, y));
        }
    }
}

// Six small gems between the buttons, one of each colour.
void drawGemRow(Image& image)
{
    constexpr int Size = 9;
    constexpr int Pitch = 13;
    // Six pitches of 13 span 78 pixels, but the last gem has no 4-pixel gap after it. Adding 2,
    // half that gap, centres the visible 74.
    const int left = (DemoButton.right + PlayButton.left) / 2 - (GemColourCount * Pitch) / 2 + 2;
    const int top = (DemoButton.top + DemoButton.bottom) / 2 - Size / 2;
    for (int colour = 0; colour < GemColourCount; ++colour) {
        image.paste(drawMarkedGem(colour, Size), left + colour * Pitch, top);
    }
}

}  // namespace

Image drawTitle()
{
    Image image(TitleWidth, TitleHeight);
    drawBackground(image);
    drawName(image);
    drawBoard(image);
    drawButton(image, DemoButton, "DEMO", rgb(100, 120, 240), rgb(36, 44, 150));
    drawButton(image, PlayButton, "PLAY", rgb(90, 210, 100), rgb(20, 120, 44));
    drawGemRow(image);
    return image;
}
