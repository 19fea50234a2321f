/*
 * Converts colours to and from packed pixels and paints hard-edged boxes and smooth-edged shapes
 * on a surface. Boxes, frames and straight one-pixel lines end in Fill, while circles, slanted
 * lines, polygons and rounded corners pass FillShape a bounding box and a point test. Painter
 * holds nothing but a reference to the surface, so each call paints over what earlier calls left
 * and order matters. Right and bottom edges are exclusive throughout.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skingen {

// Packs as alpha, red, green, blue from the top byte down, with alpha fixed at opaque: {255, 0,
// 255} becomes 0xFFFF00FF.
vela::ui::Pixel ToPixel(Color c)
{
    return 0xFF000000u | (vela::ui::Pixel(c.r) << 16) | (vela::ui::Pixel(c.g) << 8) | c.b;
}

Color FromPixel(vela::ui::Pixel p)
{
    return Color{std::uint8_t((p >> 16) & 0xFF), std::uint8_t((p >> 8) & 0xFF), std::uint8_t(p & 0xFF)};
}

// Both letter cases are accepted, and out is left untouched on failure, so a caller may preset a
// default.
bool ParseHexColor(const std::string& text, Color& out)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned value = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char ch = text[i];
        unsigned digit;
        if (ch >= '0' && ch <= '9')
            digit = unsigned(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            digit = unsigned(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
            digit = unsigned(ch - 'A' + 10);
        else
            return false;
        // Six digits fill exactly 24 bits, so this cannot overflow.
        value = value * 16 + digit;
    }
    out = Color{std::uint8_t(value >> 16), std::uint8_t((value >> 8) & 0xFF), std::uint8_t(value & 0xFF)};
    return true;
}

// Moves each channel from a (t = 0) to b (t = 1), rounded to nearest: 200 to 100 at 0.25 gives
// 175. t is not clamped, so callers must keep it within 0 to 1.
Color Mix(Color a, Color b, double t)
{
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return std::uint8_t(std::lround(x + (double(y) - double(x)) * t));
    };
    return Color{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

void Painter::Fill(const Box& box, Color c)
{
    surface_.FillRect(RECT{box.left, box.top, box.right, box.bottom}, ToPixel(c));
}

void Painter::Frame(const Box& box, Color c, int width)
{
    // The top and bottom strips take the full width and the sides only the rows between, so
    // corners belong to the strips. In a box 6 high with width 1, the sides cover rows 1 to 4.
    Fill({box.left, box.top, box.right, box.top + width}, c);
    Fill({box.left, box.bottom - width, box.right, box.bottom}, c);
    Fill({box.left, box.top + width, box.left + width, box.bottom - width}, c);
    Fill({box.right - width, box.top + width, box.right, box.bottom - width}, c);
}

void Painter::Pixel(int x, int y, Color c)
{
    surface_.Set(x, y, ToPixel(c));
}

// x1 is exclusive: from 2 to 5 paints columns 2, 3 and 4.
void Painter::HLine(int x0, int x1, int y, Color c)
{
    Fill({x0, y, x1, y + 1}, c);
}

void Painter::VLine(int x, int y0, int y1, Color c)
{
    Fill({x, y0, x + 1, y1}, c);
}

void Painter::FillShape(const Box& bounds, const Shape& shape, Color c)
{
    // Clipping to the surface lets shapes hang over its edge while At is only asked for pixels
    // that exist.
    const int left = std::max(bounds.left, 0);
    const int top = std::max(bounds.top, 0);
    const int right = std::min(bounds.right, surface_.Width());
    const int bottom = std::min(bounds.bottom, surface_.Height());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (shape(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
                        ++hits;
            if (hits == 0)
                continue;
            if (hits == 16) {
                surface_.At(x, y) = ToPixel(c);
                continue;
            }
            // Edge pixels blend with what is already there: white over black with 4 hits gives
            // 63.75, stored as 64. Painting the same shape twice therefore makes its edges
            // heavier.
            const Color under = FromPixel(surface_.At(x, y));
            surface_.At(x, y) = ToPixel(Mix(under, c, hits / 16.0));
        }
    }
}

bool InsideRoundRect(double x, double y, const Box& box, double radius)
{
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return false;
    // Capping the radius at half the shorter side keeps the lower clamp limits below from passing
    // the upper ones, which std::clamp does not allow.
    const double r = std::min({radius, box.Width() / 2.0, box.Height() / 2.0});
    if (r <= 0)
        return true;
    // The nearest point of the box shrunk by r is the corner centre for points in a corner. With a
    // 10 by 10 box at the origin and r = 3, (1, 1) is measured from (3, 3): 8 <= 9, inside; (0.5,
    // 0.5) gives 12.5, outside.
    const double cx = std::clamp(x, box.left + r, box.right - r);
    const double cy = std::clamp(y, box.top + r, box.bottom - r);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

void Painter::FillRoundRect(const Box& box, double radius, Color c)
{
    if (radius <= 0) {
        Fill(box, c);
        return;
    }
    FillShape(box, [&](double x, double y) { return InsideRoundRect(x, y, box, radius); }, c);
}

void Painter::StrokeRoundRect(const Box& box, double radius, double width, Color c)
{
    // Reducing the radius by the width gives both outlines the same corner centre, so the ring
    // stays equally thick round the bend. A radius no larger than the width leaves the hole with
    // square corners.
    const double innerRadius = std::max(0.0, radius - width);
    FillShape(box,
              [&](double x, double y) {
                  if (!InsideRoundRect(x, y, box, radius))
                      return false;
                  const double l = box.left + width, t = box.top + width;
                  const double r = box.right - width, b = box.bottom - width;
                  if (x < l || x >= r || y < t || y >= b)
                      return true;
                  // Points that reach here lie in the inner box; only those beyond its rounded
                  // corners still belong to the ring.
                  const double cx = std::clamp(x, l + innerRadius, r - innerRadius);
                  const double cy = std::clamp(y, t + innerRadius, b - innerRadius);
                  const double dx = x - cx, dy = y - cy;
                  return dx * dx + dy * dy > innerRadius * innerRadius;
              },
              c);
}

void Painter::FillCircle(double cx, double cy, double r, Color c)
{
    // floor is needed because a plain cast rounds negative values towards zero and would cut off
    // the left or top edge. The spare column and row cost only samples that miss.
    const Box bounds{int(std::floor(cx - r)), int(std::floor(cy - r)), int(std::ceil(cx + r)) + 1,
                     int(std::ceil(cy + r)) + 1};
    FillShape(bounds, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
}

void Painter::StrokeCircle(double cx, double cy, double r, double width, Color c)
{
    // The stroke straddles r, unlike StrokeRoundRect, which stays inside its box: r = 5 with width
    // 2 covers distances 4 to 6.
    const double outer = r + width / 2;
    const double inner = r - width / 2;
    const Box bounds{int(std::floor(cx - outer)), int(std::floor(cy - outer)), int(std::ceil(cx + outer)) + 1,
                     int(std::ceil(cy + outer)) + 1};
    FillShape(bounds,
              [&](double x, double y) {
                  const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                  return d2 <= outer * outer && d2 >= inner * inner;
              },
              c);
}

void Painter::Line(double x0, double y0, double x1, double y1, double width, Color c)
{
    const double h = width / 2;
    const Box bounds{int(std::floor(std::min(x0, x1) - h)), int(std::floor(std::min(y0, y1) - h)),
                     int(std::ceil(std::max(x0, x1) + h)) + 1, int(std::ceil(std::max(y0, y1) + h)) + 1};
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    FillShape(bounds,
              [&](double x, double y) {
                  // t is the sample's projection along the segment, 0 at the start and 1 at the
                  // end. Clamping it makes the ends round, and a segment of zero length becomes a
                  // dot with the width as its diameter.
                  double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                  t = std::clamp(t, 0.0, 1.0);
                  const double px = x0 + t * dx - x;
                  const double py = y0 + t * dy - y;
                  return px * px + py * py <= h * h;
              },
              c);
}

void Painter::FillPolygon(std::initializer_list<std::pair<double, double>> points, Color c)
{
    std::vector<std::pair<double, double>> pts(points);
    if (pts.size() < 3)
        return;
    double minX = pts[0].first, maxX = minX, minY = pts[0].second, maxY = minY;
    for (const auto& [x, y] : pts) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const Box bounds{int(std::floor(minX)), int(std::floor(minY)), int(std::ceil(maxX)) + 1,
                     int(std::ceil(maxY)) + 1};
    FillShape(bounds,
              [&](double x, double y) {
                  bool inside = false;
                  // j trails i and starts at the last point, so the closing edge is tested without
                  // repeating the first point.
                  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                      const auto [xi, yi] = pts[i];
                      const auto [xj, yj] = pts[j];
                      // Even-odd rule: each edge crossed to the right of the sample flips the
                      // answer, so areas covered twice become holes. The first test also skips
                      // horizontal edges, which keeps the divisor from being zero. For the
                      // triangle (0,0), (4,0), (0,4) and sample (1, 1), only the slanted edge
                      // counts, crossing at x = 3, so the sample is inside.
                      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                          inside = !inside;
                  }
                  return inside;
              },
              c);
}

} // namespace skingen
