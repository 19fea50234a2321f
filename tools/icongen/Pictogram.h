#pragma once
// A small square RGBA canvas and the few shapes the device-tree pictograms are drawn from.

#include <cstdint>
#include <vector>

namespace icongen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba Color(std::uint32_t rgb, std::uint8_t alpha = 255)
{
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
}

// Coordinates are in a 16-unit design grid; a canvas of another size scales them.
class Canvas {
public:
    explicit Canvas(int size);

    int Size() const { return size; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }

    // Half-open rectangle [x0, x1) x [y0, y1).
    void Fill(double x0, double y0, double x1, double y1, Rgba color);
    void Frame(double x0, double y0, double x1, double y1, Rgba color);
    void Disc(double cx, double cy, double radius, Rgba color);
    void Ring(double cx, double cy, double radius, double width, Rgba color);
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgba color);
    void Line(double ax, double ay, double bx, double by, double width, Rgba color);

private:
    // Covers each pixel whose centre the predicate (in design units) accepts.
    template <typename Inside>
    void Cover(Inside inside, Rgba color);

    int size;
    double scale;
    std::vector<Rgba> pixels;
};

} // namespace icongen
