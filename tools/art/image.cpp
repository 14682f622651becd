/*
 * Colour arithmetic and compositing on floating-point channels. Intermediate results may leave the
 * range 0..1, and clamping waits until a channel is turned into a byte.
 */
#include "tools/art/image.h"

#include <algorithm>
#include <cmath>

Colour rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }

Colour mix(const Colour& from, const Colour& to, double t)
{
    // `t` is not clamped, so values outside 0..1 extrapolate; alpha is mixed like the other
    // channels.
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Colour scaled(const Colour& colour, double factor)
{
    return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
}

Colour over(const Colour& top, const Colour& bottom, double coverage)
{
    const double alpha = top.a * coverage;
    const double outAlpha = alpha + bottom.a * (1 - alpha);
    if (outAlpha <= 0) {
        // Nothing visible remains, and the division below would be by zero.
        return {0, 0, 0, 0};
    }
    // Channels are weighted by alpha and then divided by the result's alpha to stay straight.
    // White at alpha 0.5 over opaque black gives 0.5 at alpha 1.
    auto channel = [&](double t, double b) {
        return (t * alpha + b * bottom.a * (1 - alpha)) / outAlpha;
    };
    return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), outAlpha};
}

std::uint8_t toByte(double channel)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

Image::Image(int w, int h, const Colour& fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill)
{
}

void Image::paste(const Image& image, int x, int y)
{
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const int tx = x + column;
            const int ty = y + row;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height) {
                at(tx, ty) = over(image.at(column, row), at(tx, ty));
            }
        }
    }
}

double smoothstep(double edge0, double edge1, double x)
{
    // The edges must differ, since their distance is the divisor.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
