/*
 * Simulates colour vision deficiencies and measures how different two colours look. Both paths
 * first decode sRGB to linear light, because the matrices apply to light and not to encoded
 * values. Simulation then applies one matrix and encodes the result again, while the difference
 * goes on through XYZ to Lab and takes a straight-line distance there.
 */
#include "tools/colour_vision/colour_vision.h"

#include <algorithm>
#include <cmath>

namespace colour_vision {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

// The severity 1.0 matrices of Machado, Oliveira and Fernandes (2009), a
// physiologically based model of colour vision deficiency, on linear RGB.
constexpr Matrix Protanopia = {{{0.152286, 1.052583, -0.204868},
                                {0.114503, 0.786281, 0.099216},
                                {-0.003882, -0.048116, 1.051998}}};
// Each row sums to 1 within rounding, as in the other two deficiency matrices, so greys keep their
// colour.
constexpr Matrix Deuteranopia = {{{0.367322, 0.860646, -0.227968},
                                  {0.280085, 0.672501, 0.047413},
                                  {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix Tritanopia = {{{1.255528, -0.076749, -0.178779},
                                {-0.078411, 0.930809, 0.147602},
                                {0.004733, 0.691367, 0.303900}}};
// Linear sRGB to CIE XYZ, D65 white.
constexpr Matrix ToXyz = {{{0.4124564, 0.3575761, 0.1804375},
                           {0.2126729, 0.7151522, 0.0721750},
                           {0.0193339, 0.1191920, 0.9503041}}};
// Equals the row sums of ToXyz, so that white comes out as L = 100 with a and b at 0, up to
// rounding.
constexpr Vector White = {0.95047, 1.0, 1.08883};

Vector times(const Matrix& m, const Vector& v)
{
    Vector out{};
    for (std::size_t row = 0; row < 3; ++row) {
        out[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
    }
    return out;
}

double toLinear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double toEncoded(double channel)
{
    // Simulated light can leave the range: under protanopia pure green gives red 1.052583 and pure
    // blue gives red -0.204868.
    const double c = std::clamp(channel, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Vector linear(const Rgb& colour)
{
    return {toLinear(colour.r), toLinear(colour.g), toLinear(colour.b)};
}

Vector lab(const Rgb& colour)
{
    const Vector xyz = times(ToXyz, linear(colour));
    auto f = [](double t) {
        constexpr double Delta = 6.0 / 29;
        // The straight line replaces the steep cube root near black and meets it at the threshold.
        // Black gives 4 / 29, hence L = 116 * 4 / 29 - 16 = 0.
        return t > Delta * Delta * Delta ? std::cbrt(t) : t / (3 * Delta * Delta) + 4.0 / 29;
    };
    const double fx = f(xyz[0] / White[0]);
    const double fy = f(xyz[1] / White[1]);
    const double fz = f(xyz[2] / White[2]);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Tritanopia shares the final return, so a new enumerator without its own case would silently get
// that matrix; the same holds for name().
const Matrix& matrix(Deficiency deficiency)
{
    switch (deficiency) {
    case Deficiency::Protanopia: return Protanopia;
    case Deficiency::Deuteranopia: return Deuteranopia;
    case Deficiency::Tritanopia: break;
    }
    return Tritanopia;
}

}  // namespace

const char* name(Deficiency deficiency)
{
    switch (deficiency) {
    case Deficiency::Protanopia: return "protanopia";
    case Deficiency::Deuteranopia: return "deuteranopia";
    case Deficiency::Tritanopia: break;
    }
    return "tritanopia";
}

Rgb simulate(Deficiency deficiency, const Rgb& colour)
{
    const Vector seen = times(matrix(deficiency), linear(colour));
    return {toEncoded(seen[0]), toEncoded(seen[1]), toEncoded(seen[2])};
}

double difference(const Rgb& a, const Rgb& b)
{
    const Vector la = lab(a);
    const Vector lb = lab(b);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

}  // namespace colour_vision
