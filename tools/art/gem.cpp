#include "tools/art/gem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Supersampling = 12;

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

// The gem's colour at (u, v) of the unit disc, y downward.
Colour shade(const Colour& base, double u, double v)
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
    colour = mix(colour, rgb(255, 255, 255), std::min(1.0, highlight));
    colour.a = 1;
    return colour;
}

}  // namespace

Image drawGem(int colour, int size)
{
    const Colour base = baseColour(colour);
    const double radius = size / 2.0;
    Image image(size, size, {0, 0, 0, 0});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum = {0, 0, 0, 0};
            for (int sy = 0; sy < Supersampling; ++sy) {
                for (int sx = 0; sx < Supersampling; ++sx) {
                    const double u = (x + (sx + 0.5) / Supersampling - radius) / radius;
                    const double v = (y + (sy + 0.5) / Supersampling - radius) / radius;
                    if (u * u + v * v <= 1) {
                        const Colour sample = shade(base, u, v);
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
