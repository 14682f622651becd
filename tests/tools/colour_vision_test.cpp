// The colour vision simulation: greys stay as they are, and each kind of
// dichromacy merges the colours it is known to merge, and keeps others apart.
#include <gtest/gtest.h>

#include "tools/colour_vision/colour_vision.h"

namespace {

using colour_vision::Deficiency;
using colour_vision::Rgb;

Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

double seenApart(Deficiency deficiency, const Rgb& a, const Rgb& b)
{
    return colour_vision::difference(colour_vision::simulate(deficiency, a),
                                     colour_vision::simulate(deficiency, b));
}

TEST(ColourVision, GreysLookTheSameWithEveryDeficiency)
{
    for (const Deficiency deficiency : colour_vision::Deficiencies) {
        for (const Rgb& grey : {rgb(0, 0, 0), rgb(120, 120, 120), rgb(255, 255, 255)}) {
            EXPECT_LT(colour_vision::difference(colour_vision::simulate(deficiency, grey), grey),
                      0.5)
                << colour_vision::name(deficiency);
        }
    }
}

TEST(ColourVision, EachDeficiencyMergesItsOwnConfusionColours)
{
    const Rgb red = rgb(255, 0, 0);
    const Rgb green = rgb(0, 160, 0);
    const Rgb teal = rgb(0, 200, 200);
    struct Case {
        Rgb a;
        Rgb b;
        Deficiency deficiency;
        bool merged;
    };
    // Red and green are far apart (about 140) to normal sight, green and
    // teal clearly apart (about 75).
    const Case cases[] = {
        {red, green, Deficiency::Protanopia, true},
        {red, green, Deficiency::Deuteranopia, true},
        {red, green, Deficiency::Tritanopia, false},
        {green, teal, Deficiency::Tritanopia, true},
        {green, teal, Deficiency::Protanopia, false},
        {green, teal, Deficiency::Deuteranopia, false},
    };
    for (const Case& c : cases) {
        const double apart = seenApart(c.deficiency, c.a, c.b);
        if (c.merged) {
            EXPECT_LT(apart, 30) << colour_vision::name(c.deficiency);
        } else {
            EXPECT_GT(apart, 60) << colour_vision::name(c.deficiency);
        }
    }
}

}  // namespace
