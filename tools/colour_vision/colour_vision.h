// How colours look to people with one of the three kinds of dichromacy, and
// how far apart two colours look, for checking that the art stays readable.
#pragma once

#include <array>

namespace colour_vision {

// sRGB channels in 0..1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

enum class Deficiency { Protanopia, Deuteranopia, Tritanopia };
constexpr std::array<Deficiency, 3> Deficiencies = {
    Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia};

// "protanopia", "deuteranopia" or "tritanopia".
const char* name(Deficiency deficiency);

// `colour` as seen with the full form of `deficiency`.
Rgb simulate(Deficiency deficiency, const Rgb& colour);

// The distance of two colours in CIELAB (CIE76 delta E, D65 white): about 2
// is just noticeable, 10 plainly different.
double difference(const Rgb& a, const Rgb& b);

}  // namespace colour_vision
