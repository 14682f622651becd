// Large lettering: a 5 x 7 bitmap font, scaled and smoothed so that its
// corners round off and its steps become slopes.
#pragma once

#include <string>
#include <vector>

struct Text {
    struct Cell {
        double left;
        double top;
        double right;
        double bottom;
    };
    std::vector<Cell> cells;  // the font's set cells, in pixels from the text's origin
    double width = 0;
    double height = 0;
    double blur = 0;
};

// `text` in capitals, one font cell `width` x `height` pixels.
Text layoutText(const std::string& text, double width, double height);
// The part of pixel (x, y), counted from the text's origin, that the letters
// cover when every stroke is widened by `grow` pixels on each side.
double textCoverage(const Text& text, double grow, int x, int y);
