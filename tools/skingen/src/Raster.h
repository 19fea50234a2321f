#pragma once
// Small painting helpers over the platform's pixel surfaces: crisp rectangles for the 1-pixel
// edges of the theme, and shapes with 4x4 supersampled coverage for glyphs and rounded corners.

#include "gdi/Surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skingen {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Color&) const = default;
};

constexpr Color kKeyColor{255, 0, 255};

vela::ui::Pixel ToPixel(Color c);
Color FromPixel(vela::ui::Pixel p);
// "#RRGGBB"; false on anything else.
bool ParseHexColor(const std::string& text, Color& out);
Color Mix(Color a, Color b, double t);

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(const Box& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    Box Inset(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    bool operator==(const Box&) const = default;
};

// A shape answers whether a point (pixel coordinates, pixel centres at +0.5) lies inside it.
using Shape = std::function<bool(double x, double y)>;

class Painter {
public:
    explicit Painter(vela::ui::Surface& surface) : surface_(surface) {}

    void Fill(const Box& box, Color c);
    void Frame(const Box& box, Color c, int width = 1);
    void Pixel(int x, int y, Color c);
    void HLine(int x0, int x1, int y, Color c);
    void VLine(int x, int y0, int y1, Color c);
    // Blends c over the pixels of bounds by the fraction of 16 samples that fall in the shape.
    void FillShape(const Box& bounds, const Shape& shape, Color c);

    void FillRoundRect(const Box& box, double radius, Color c);
    // A ring of the given width along the inside of the rounded rectangle.
    void StrokeRoundRect(const Box& box, double radius, double width, Color c);
    void FillCircle(double cx, double cy, double r, Color c);
    void StrokeCircle(double cx, double cy, double r, double width, Color c);
    void Line(double x0, double y0, double x1, double y1, double width, Color c);
    void FillPolygon(std::initializer_list<std::pair<double, double>> points, Color c);

    vela::ui::Surface& Target() { return surface_; }

private:
    vela::ui::Surface& surface_;
};

bool InsideRoundRect(double x, double y, const Box& box, double radius);

} // namespace skingen
