/*
 * Rasterises simple shapes onto a square RGBA canvas. Each shape method only supplies a test that
 * tells whether a point in design units lies inside it; Cover runs that test over all pixels and
 * blends the colour in. Shapes add up in call order, each blended over what the pixels already
 * hold.
 */
#include "Pictogram.h"

#include <algorithm>
#include <cmath>

namespace icongen {

// The pixels start as zeros, which is fully transparent. The scale is pixels per design unit: 1 at
// size 16, 2 at size 32.
Canvas::Canvas(int canvasSize)
    : size(canvasSize), scale(canvasSize / 16.0), pixels(static_cast<std::size_t>(canvasSize * canvasSize))
{
}

template <typename Inside>
void Canvas::Cover(Inside inside, Rgba color)
{
    // Four samples per pixel give the soft edges that keep 16-pixel shapes readable.
    static constexpr double offsets[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (const auto& offset : offsets)
                if (inside((x + offset[0]) / scale, (y + offset[1]) / scale))
                    ++hits;
            if (hits == 0)
                continue;
            // Share of the pixel covered times the colour's own alpha. At size 16 a Fill starting
            // at x 0.5 hits two of the four samples in column 0, which gives an opaque colour a
            // coverage of 0.5.
            const double coverage = hits / 4.0 * (color.a / 255.0);
            Rgba& target = pixels[static_cast<std::size_t>(y * size + x)];
            const double below = target.a / 255.0;
            const double alpha = coverage + below * (1.0 - coverage);
            // Blends top over under with straight alpha: the sum is divided by the resulting
            // alpha, so edge pixels keep the full colour and do not darken. The early return
            // avoids dividing by zero.
            auto mix = [&](std::uint8_t top, std::uint8_t under) {
                if (alpha <= 0.0)
                    return std::uint8_t{0};
                const double value = (top * coverage + under * below * (1.0 - coverage)) / alpha;
                return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            };
            target = Rgba{mix(color.r, target.r), mix(color.g, target.g), mix(color.b, target.b),
                          static_cast<std::uint8_t>(std::lround(alpha * 255.0))};
        }
    }
}

void Canvas::Fill(double x0, double y0, double x1, double y1, Rgba color)
{
    Cover([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, color);
}

void Canvas::Frame(double x0, double y0, double x1, double y1, Rgba color)
{
    Cover(
        [=](double x, double y) {
            // The border is one design unit wide whatever the canvas size, so it is two pixels at
            // size 32.
            const bool outer = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool inner = x >= x0 + 1 && x < x1 - 1 && y >= y0 + 1 && y < y1 - 1;
            return outer && !inner;
        },
        color);
}

void Canvas::Disc(double cx, double cy, double radius, Rgba color)
{
    Cover([=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; }, color);
}

void Canvas::Ring(double cx, double cy, double radius, double width, Rgba color)
{
    Cover(
        [=](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            // The radius is the outer edge and the band grows inwards from it.
            return d <= radius && d >= radius - width;
        },
        color);
}

void Canvas::Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgba color)
{
    Cover(
        [=](double x, double y) {
            auto side = [&](double px, double py, double qx, double qy) {
                return (qx - px) * (y - py) - (qy - py) * (x - px);
            };
            const double d1 = side(ax, ay, bx, by);
            const double d2 = side(bx, by, cx, cy);
            const double d3 = side(cx, cy, ax, ay);
            // The point is inside unless it lies on opposite sides of two edges. This works for
            // corners given in either turning order, and points on an edge count as inside.
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            return !(negative && positive);
        },
        color);
}

void Canvas::Line(double ax, double ay, double bx, double by, double width, Rgba color)
{
    Cover(
        [=](double x, double y) {
            const double dx = bx - ax, dy = by - ay;
            const double length2 = dx * dx + dy * dy;
            // Position of the nearest point along the segment, clamped to its ends, which makes
            // the ends round. Equal end points give t 0 and so a disc of diameter width.
            double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2;
        },
        color);
}

} // namespace icongen
