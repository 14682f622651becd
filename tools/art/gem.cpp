#include "tools/art/gem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Supersampling = 12;
constexpr double Pi = 3.14159265358979323846;

Colour baseColour(int colour)
{
    static const Colour colours[GemColourCount] = {
        rgb(40, 100, 255), rgb(20, 215, 235), rgb(50, 205, 55),
        rgb(225, 55, 220), rgb(240, 40, 40),  rgb(255, 145, 20),
    };
    return colours[colour];
}

struct Vector {
    double x;
    double y;
    double z;
};

Vector normalised(Vector v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

double dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const Vector Light = normalised({-0.5, -0.65, 0.58});
const Vector HalfWay = normalised({Light.x, Light.y, Light.z + 1});

// The gem's colour at (u, v) of the unit disc, y downward; `gloss` scales
// the highlight.
Colour shade(const Colour& base, double u, double v, double gloss)
{
    const double distance = std::sqrt(u * u + v * v);
    const Vector normal = {u, v, std::sqrt(std::max(0.0, 1 - distance * distance))};
    const double diffuse = std::max(0.0, dot(normal, Light));
    Colour colour = scaled(base, 0.28 + 0.8 * diffuse);
    // Light passing through the gem brightens the rim away from the light.
    const double away =
        std::max(0.0, -(u * Light.x + v * Light.y)) * smoothstep(0.35, 0.95, distance);
    colour = mix(colour, scaled(base, 1.15), 0.45 * away);
    colour = scaled(colour, 1 - 0.3 * smoothstep(0.8, 1.0, distance));
    const double facing = std::max(0.0, dot(normal, HalfWay));
    const double highlight = std::pow(facing, 28) + 0.12 * std::pow(facing, 5);
    colour = mix(colour, rgb(255, 255, 255), std::min(1.0, gloss * highlight));
    colour.a = 1;
    return colour;
}

enum class Mark { Plus, Ring, Pips, Cross, Square, Diamond };

// One mark a colour, chosen so that the colours that look alike to colour-blind
// players (red, orange and green; blue and magenta; cyan and green) carry
// shapes that share few pixels.
constexpr Mark Marks[GemColourCount] = {Mark::Plus,  Mark::Ring,   Mark::Pips,
                                        Mark::Cross, Mark::Square, Mark::Diamond};
// The mark's half-extent, in gem radii, and its centre a little below the
// gem's, away from the highlight.
constexpr double MarkReach = 0.62;
constexpr double MarkDrop = 0.05;

bool onPip(double x, double y, double angle)
{
    constexpr double Distance = 0.55 * MarkReach;
    constexpr double Radius = 0.33 * MarkReach;
    const double dx = x - Distance * std::cos(angle);
    const double dy = y - Distance * std::sin(angle);
    return dx * dx + dy * dy <= Radius * Radius;
}

// Whether (u, v) of the unit disc lies on `mark`, whose strokes are
// `stroke` radii wide.
bool onMark(Mark mark, double u, double v, double stroke)
{
    const double x = u;
    const double y = v - MarkDrop;
    const double r = MarkReach;
    const double half = stroke / 2;
    switch (mark) {
    case Mark::Plus:
        return (std::abs(x) <= half && std::abs(y) <= r) ||
               (std::abs(y) <= half && std::abs(x) <= r);
    case Mark::Ring: return std::abs(std::sqrt(x * x + y * y) - (r - half)) <= half;
    case Mark::Pips:
        // Three pips in a triangle, one at the top.
        return onPip(x, y, -Pi / 2) || onPip(x, y, Pi / 6) || onPip(x, y, 5 * Pi / 6);
    case Mark::Cross: {
        const double a = (x + y) / std::sqrt(2.0);
        const double b = (x - y) / std::sqrt(2.0);
        return (std::abs(a) <= half && std::abs(b) <= r * 1.1) ||
               (std::abs(b) <= half && std::abs(a) <= r * 1.1);
    }
    case Mark::Square: {
        const double edge = std::max(std::abs(x), std::abs(y));
        return edge <= r * 0.8 && edge >= r * 0.8 - stroke;
    }
    case Mark::Diamond: return std::abs(x) + std::abs(y) <= r * 1.05;
    }
    return false;
}

// The mark is set into the gem as a deep, dull cut of its own colour, so
// the highlight never breaks its shape.
Colour markColour(const Colour& base) { return scaled(base, 0.25); }
constexpr double MarkGloss = 0.15;

Image renderGem(int colour, int size, bool marked)
{
    const Colour base = baseColour(colour);
    const Colour cut = markColour(base);
    const double radius = size / 2.0;
    // Strokes an eighth of the gem wide, never thinner than a pixel.
    const double stroke = std::max(1.0, size / 8.0) / radius;
    const bool withMark = marked && size >= SmallestMarkedGem;
    Image image(size, size, {0, 0, 0, 0});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum = {0, 0, 0, 0};
            for (int sy = 0; sy < Supersampling; ++sy) {
                for (int sx = 0; sx < Supersampling; ++sx) {
                    const double u = (x + (sx + 0.5) / Supersampling - radius) / radius;
                    const double v = (y + (sy + 0.5) / Supersampling - radius) / radius;
                    if (u * u + v * v <= 1) {
                        const bool inCut = withMark && onMark(Marks[colour], u, v, stroke);
                        const Colour sample =
                            inCut ? shade(cut, u, v, MarkGloss) : shade(base, u, v, 1);
                        sum = {sum.r + sample.r, sum.g + sample.g, sum.b + sample.b, sum.a + 1};
                    }
                }
            }
            if (sum.a > 0) {
                image.at(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a,
                                  sum.a / (Supersampling * Supersampling)};
            }
        }
    }
    return image;
}

}  // namespace

Image drawGem(int colour, int size) { return renderGem(colour, size, false); }

Image drawMarkedGem(int colour, int size) { return renderGem(colour, size, true); }
