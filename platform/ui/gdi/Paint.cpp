/*
 * Rasterises fills and lines into a DC's target surface and turns shapes into regions. The fill
 * functions walk the clip region rectangle by rectangle and combine source and destination through
 * a raster operation, while PlotPixel tests the clip for a single point. The region functions draw
 * nothing: they sample each row at its vertical centre and collect spans, and FillRegionWithBrush
 * can paint the result. Pen and brush colours first go through DcPixel, which reduces them for a
 * monochrome DC.
 */
#include "gdi/Paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vela::ui {

Pixel DcPixel(const DcObject& dc, COLORREF color)
{
    const Pixel p = PixelFromColorRef(color);
    return dc.IsMono() ? ToMono(p) : p;
}

COLORREF BrushColor(const DcObject& dc, const BrushObject& brush)
{
    // A brush flagged dcBrush takes the DC's colour at the moment of painting, so changing that
    // colour affects later fills without a new brush.
    return brush.dcBrush ? dc.state.dcBrushColor : brush.color;
}

COLORREF PenColor(const DcObject& dc, const PenObject& pen) { return pen.dcPen ? dc.state.dcPenColor : pen.color; }

// Combines source p and destination d bit by bit. An unknown code behaves like a plain copy.
Pixel ApplyRop2(int rop2, Pixel p, Pixel d)
{
    Pixel r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: return p;
    }
    // Inverting and XOR operations disturb the alpha byte, so it is set back to opaque: 0xFF0000FF
    // XOR 0xFFFFFFFF is 0x00FFFF00 and becomes 0xFFFFFF00.
    return r | 0xFF000000u;
}

void FillSolid(DcObject& dc, const RECT& rect, Pixel pixel, int rop2)
{
    if (!dc.target || rop2 == R2_NOP)
        return;
    Surface& s = *dc.target;
    // The rows are written without a bounds check, which relies on the clip region lying within
    // the target surface.
    dc.clip.ForEachRectIn(rect, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            Pixel* row = s.Row(y);
            if (rop2 == R2_COPYPEN) {
                std::fill(row + r.left, row + r.right, pixel);
            } else {
                for (int x = r.left; x < r.right; ++x)
                    row[x] = ApplyRop2(rop2, pixel, row[x]);
            }
        }
    });
}

namespace {

// The 8x8 hatch patterns, one byte per row, bit 7 leftmost.
constexpr BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

// A remainder that is never negative for positive m: -3 % 8 is -3 in C++, and this gives 5.
// Patterns thus continue unbroken to the left of and above their origin.
int Mod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

void FillWithBrush(DcObject& dc, const RECT& rect, const BrushObject& brush, int rop2)
{
    if (!dc.target || brush.style == BS_NULL)
        return;
    // A pattern brush that has no pattern surface is painted in its plain colour.
    if (brush.style == BS_SOLID || (brush.style == BS_PATTERN && !brush.pattern)) {
        FillSolid(dc, rect, DcPixel(dc, BrushColor(dc, brush)), rop2);
        return;
    }
    Surface& s = *dc.target;
    // The pattern is anchored to the DC and brush origins, not to the rectangle, so neighbouring
    // fills join without a seam.
    const int ox = dc.deviceOrigin.x + dc.state.brushOrg.x;
    const int oy = dc.deviceOrigin.y + dc.state.brushOrg.y;
    const Pixel fore = DcPixel(dc, brush.color);
    const Pixel back = DcPixel(dc, dc.state.bkColor);
    const Pixel text = DcPixel(dc, dc.state.textColor);
    const bool opaque = dc.state.bkMode == OPAQUE;
    const int hatch = std::clamp(brush.hatch, 0, 5);
    dc.clip.ForEachRectIn(rect, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            Pixel* row = s.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                Pixel p;
                if (brush.style == BS_HATCHED) {
                    // Column 0 reads bit 7. In HS_FDIAGONAL, row 1 is 0x40, and column 1 shifts it
                    // right by 6, giving 1, so the pixel is on.
                    const bool on = (kHatches[hatch][Mod(y - oy, 8)] >> (7 - Mod(x - ox, 8))) & 1;
                    // In transparent mode the gaps of a hatch leave the destination untouched.
                    if (!on && !opaque)
                        continue;
                    p = on ? fore : back;
                } else {
                    const Surface& pat = *brush.pattern;
                    p = pat.At(Mod(x - ox, pat.Width()), Mod(y - oy, pat.Height()));
                    // A monochrome pattern takes the DC's colours: black bits the text colour,
                    // white bits the background colour.
                    if (brush.monoPattern)
                        p = (p & 0xFFFFFF) ? back : text;
                    else if (dc.IsMono())
                        p = ToMono(p);
                }
                row[x] = rop2 == R2_COPYPEN ? (p | 0xFF000000u) : ApplyRop2(rop2, p, row[x]);
            }
        }
    });
}

void FillRegionWithBrush(DcObject& dc, const Region& region, const BrushObject& brush, int rop2)
{
    // Limiting the walk to clipBounds skips rows and columns that cannot show; FillWithBrush still
    // applies the exact clip.
    region.ForEachRectIn(dc.clipBounds, [&](const RECT& r) { FillWithBrush(dc, r, brush, rop2); });
}

void PlotPixel(DcObject& dc, int x, int y, Pixel pixel, int rop2)
{
    // The comparisons with clipBounds reject distant points before the costlier region lookup, and
    // keep At within the clipped area.
    if (!dc.target || x < dc.clipBounds.left || x >= dc.clipBounds.right || y < dc.clipBounds.top ||
        y >= dc.clipBounds.bottom || !dc.clip.Contains(x, y))
        return;
    Pixel& d = dc.target->At(x, y);
    d = rop2 == R2_COPYPEN ? pixel : ApplyRop2(rop2, pixel, d);
}

namespace {

// On/off run lengths of the styled pens, starting with "on".
std::span<const int> DashPattern(int style)
{
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    static constexpr int alternate[] = {1, 1};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alternate;
    default: return {};
    }
}

} // namespace

void DrawLine(DcObject& dc, POINT a, POINT b, const PenObject& pen, bool includeLast)
{
    const int style = pen.style & PS_STYLE_MASK;
    if (style == PS_NULL || !dc.target)
        return;
    const Pixel color = DcPixel(dc, PenColor(dc, pen));
    const Pixel back = DcPixel(dc, dc.state.bkColor);
    const bool opaque = dc.state.bkMode == OPAQUE;
    const int rop2 = dc.state.rop2;
    // Solid pens get an empty pattern, which leaves total at 0 and turns the dash logic off.
    const auto pattern = DashPattern(style);
    const int width = std::max(pen.width, 1);
    int total = 0;
    for (int n : pattern)
        total += n;

    // Bresenham's algorithm for all directions, with dy kept negative so that one error term
    // serves both axes. From (0, 0) to (3, 1), err starts at 2 and the points are (0, 0), (1, 0),
    // (2, 1), (3, 1).
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y, step = 0;
    for (;;) {
        const bool last = x == b.x && y == b.y;
        // Leaving out the end point lets joined segments share it without drawing it twice. A
        // zero-length line then draws nothing.
        if (last && !includeLast)
            break;
        bool on = true;
        if (total) {
            // Even entries are dashes and odd ones gaps. For PS_DASHDOT the total is 24; step 16
            // passes 9 and 6, leaving phase 1 in entry 2, so it is on. As phase is below total, k
            // stays inside the pattern.
            int phase = step % total, k = 0;
            while (phase >= pattern[k]) {
                phase -= pattern[k];
                ++k;
            }
            on = (k % 2) == 0;
        }
        // In opaque mode the gaps are painted in the background colour instead of being skipped.
        if (on || opaque) {
            const Pixel p = on ? color : back;
            if (width == 1) {
                PlotPixel(dc, x, y, p, rop2);
            } else {
                // Wide pens stamp a square at each step. Width 3 covers x - 1 to x + 1; an even
                // width such as 4 reaches one pixel further left and up, from x - 2 to x + 1.
                const int h = width / 2;
                FillSolid(dc, RECT{x - h, y - h, x - h + width, y - h + width}, p, rop2);
            }
        }
        if (last)
            break;
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

Region PolygonRegion(std::span<const POINT> points, int fillMode)
{
    RegionBuilder builder;
    if (points.size() < 3)
        return builder.Finish();
    int top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> crossings;
    for (int y = top; y < bottom; ++y) {
        // Vertices have whole coordinates, so a scan line through the pixel centres never passes
        // exactly through one.
        const double cy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const POINT& p = points[i];
            const POINT& q = points[(i + 1) % points.size()];
            // A horizontal edge cannot cross the scan line, and skipping it also avoids a division
            // by zero below.
            if (p.y == q.y)
                continue;
            const bool down = q.y > p.y;
            const double y0 = down ? p.y : q.y, y1 = down ? q.y : p.y;
            if (cy < y0 || cy >= y1)
                continue;
            const double t = (cy - p.y) / double(q.y - p.y);
            crossings.push_back({p.x + t * (q.x - p.x), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            // WINDING fills where the edge directions passed so far do not cancel out. Otherwise
            // crossings are taken in pairs, filling from the first to the second, the third to the
            // fourth and so on.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // Selects the pixels whose centres lie from the left crossing up to, but not
            // including, the right one. Crossings at 2.0 and 5.0 give 2 and 5, hence pixels 2, 3
            // and 4, so shapes sharing an edge do not overlap.
            const int l = static_cast<int>(std::ceil(crossings[i].x - 0.5));
            const int r = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
            builder.AddSpan(y, l, r);
        }
    }
    return builder.Finish();
}

Region RoundRectRegion(const RECT& rect, int ellipseWidth, int ellipseHeight)
{
    RegionBuilder builder;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return builder.Finish();
    // The ellipse sizes are full corner diameters, limited to the rectangle so that opposite
    // corners cannot overlap.
    const double rx = std::min(std::max(ellipseWidth, 0), w) / 2.0;
    const double ry = std::min(std::max(ellipseHeight, 0), h) / 2.0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const double cy = y + 0.5;
        double inset = 0;
        if (ry > 0 && rx > 0) {
            // Vertical distance from the row's centre to the centre of the corner ellipse; it
            // stays 0 in the straight middle part.
            double dy = 0;
            if (cy < rect.top + ry)
                dy = rect.top + ry - cy;
            else if (cy > rect.bottom - ry)
                dy = cy - (rect.bottom - ry);
            if (dy > 0) {
                // A 10 by 10 rectangle with 10 by 10 corners has radii of 5. Its first row has dy
                // 4.5, f 0.19 and an inset of about 2.82, so the span runs from 3 to 7. The max
                // keeps rounding errors from putting a negative number under the root.
                const double f = std::max(0.0, 1.0 - (dy / ry) * (dy / ry));
                inset = rx - rx * std::sqrt(f);
            }
        }
        const int l = static_cast<int>(std::lround(rect.left + inset));
        const int r = static_cast<int>(std::lround(rect.right - inset));
        builder.AddSpan(y, l, r);
    }
    return builder.Finish();
}

Region EllipseRegion(const RECT& rect)
{
    // Corners as large as the rectangle itself meet in the middle, which leaves an ellipse.
    return RoundRectRegion(rect, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace vela::ui
