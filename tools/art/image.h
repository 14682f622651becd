// Images as the tool draws them: straight-alpha colour in 0..1 per channel.
#pragma once

#include <cstdint>
#include <vector>

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

// A colour from 8-bit channels, opaque.
Colour rgb(int r, int g, int b);
Colour mix(const Colour& from, const Colour& to, double t);
Colour scaled(const Colour& colour, double factor);
// `top` drawn over `bottom` with top's alpha times `coverage`.
Colour over(const Colour& top, const Colour& bottom, double coverage = 1);

// A channel in 0..1 as a byte, rounded and clamped.
std::uint8_t toByte(double channel);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // rows top-down

    Image() = default;
    Image(int w, int h, const Colour& fill = {});
    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Colour& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Draws `image` with its alpha, top-left corner at (x, y), clipped.
    void paste(const Image& image, int x, int y);
};

// Smooth 0..1 ramp between the two edges.
double smoothstep(double edge0, double edge1, double x);
