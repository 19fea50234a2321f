/*
 * Draws the small symbols of buttons and panels, chosen by name, into a given box. DrawGlyph first
 * looks the name up among the pane layouts, which DrawLayout paints as a grid of cells, and
 * otherwise walks a chain of name comparisons that draw with lines, polygons and shape tests.
 * IsKnownGlyph answers from the same layouts and from a separate name list, so that list and the
 * chain must be kept in step. Coordinates are pixels with y growing downwards, mostly taken from
 * the centre of the box.
 */
#include "Glyphs.h"

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace skingen {

namespace {

// Position and span of one pane in grid units. The fields are doubles, but DrawLayout cuts them to
// int, so whole units are what counts.
struct Cell {
    double x, y, w, h;
};

// Pane layouts of the split buttons, in units of a cols x rows grid.
struct Layout {
    // The grid size sets the pitch and the overall extent in DrawLayout; nothing checks that the
    // cells fill the grid or stay within it.
    int cols;
    int rows;
    std::vector<Cell> cells;
};

// Gives cols x rows single cells, row by row from the top left.
std::vector<Cell> Uniform(int cols, int rows)
{
    std::vector<Cell> cells;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            cells.push_back({double(x), double(y), 1, 1});
    return cells;
}

// Built on the first call and kept until the program ends, so references and iterators into it
// stay valid for the callers.
const std::map<std::string, Layout>& Layouts()
{
    static const std::map<std::string, Layout> layouts = [] {
        std::map<std::string, Layout> m;
        m["layout1"] = {1, 1, Uniform(1, 1)};
        m["layout4"] = {2, 2, Uniform(2, 2)};
        // One 2 x 2 pane at the top left and five single ones along the right and bottom: six
        // panes covering 4 + 5 = 9 grid cells.
        m["layout6"] = {3, 3, {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}}};
        // A 3 x 3 pane, three single ones down the right column and four along the bottom row make
        // eight, covering 9 + 3 + 4 = 16 grid cells.
        Layout eight{4, 4, {{0, 0, 3, 3}}};
        for (int i = 0; i < 3; ++i)
            eight.cells.push_back({3, double(i), 1, 1});
        for (int i = 0; i < 4; ++i)
            eight.cells.push_back({double(i), 3, 1, 1});
        m["layout8"] = eight;
        m["layout9"] = {3, 3, Uniform(3, 3)};
        // Two 2 x 2 panes share the upper half and eight single ones fill the lower two rows.
        Layout ten{4, 4, {{0, 0, 2, 2}, {2, 0, 2, 2}}};
        for (int y = 2; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ten.cells.push_back({double(x), double(y), 1, 1});
        m["layout10"] = ten;
        // The 2 x 2 pane sits in the middle, and the loop adds the twelve cells around it by
        // skipping columns and rows 1 to 2.
        Layout thirteen{4, 4, {{1, 1, 2, 2}}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (!(x >= 1 && x <= 2 && y >= 1 && y <= 2))
                    thirteen.cells.push_back({double(x), double(y), 1, 1});
        m["layout13"] = thirteen;
        m["layout16"] = {4, 4, Uniform(4, 4)};
        // The one grid that is not square: five columns by four rows.
        m["layout20"] = {5, 4, Uniform(5, 4)};
        m["layout25"] = {5, 5, Uniform(5, 5)};
        m["layout36"] = {6, 6, Uniform(6, 6)};
        m["layout64"] = {8, 8, Uniform(8, 8)};
        m["layout100"] = {10, 10, Uniform(10, 10)};
        return m;
    }();
    return layouts;
}

// The names with a branch of their own in DrawGlyph. A new glyph needs both: without an entry here
// Validate refuses it, and without a branch it passes the check and draws nothing.
const char* const kPlainGlyphs[] = {
    "minimize", "maximize", "close", "chevronDown", "check", "star", "clock", "tree", "search", "arrowDown", "camera",
    "first", "fullscreen", "closeAll", "zoom", "relink", "lampOn", "lampOff", "arrowUp", "arrowLeft", "arrowRight",
    "lock", "user", "power", "loginIn", "loginOut", "arrowUpLeft", "arrowUpRight", "arrowDownLeft", "arrowDownRight",
    "plus", "minus", "drag", "aim",
    // The playback strip.
    "play", "pause", "stop", "faster", "slower", "step", "record", "stopAll", "sync", "slice", "speaker",
    // The device status panel: disks, and the four kinds of channel alarm.
    "disk", "diskFull", "motion", "cover", "videoLoss", "alarmIn", "recording",
    // The commands on a pane's picture.
    "snapshot", "colour", "microphone", "playback", "face"};

// Cells on whole pixels with 1-pixel gaps: the pitch shrinks as the grid gets denser, so the
// denser layouts read as finer meshes instead of blurring.
void DrawLayout(Painter& p, const Layout& layout, const Box& box, Color color)
{
    const int n = std::max(layout.cols, layout.rows);
    // The pitch depends on the grid alone, not on the box, so "layout100" is 10 * 2 - 1 = 19
    // pixels wide and sticks out of a smaller box.
    const int pitch = n == 1 ? 15 : n == 2 ? 7 : n == 3 ? 5 : n == 4 ? 4 : n <= 6 ? 3 : 2;
    // One is taken off because the last cell has no gap after it.
    const int w = layout.cols * pitch - 1;
    const int h = layout.rows * pitch - 1;
    const int left = box.left + (box.Width() - w) / 2;
    const int top = box.top + (box.Height() - h) / 2;
    for (const Cell& c : layout.cells) {
        const int x = left + int(c.x) * pitch;
        const int y = top + int(c.y) * pitch;
        // A pane that spans several units also covers the gaps between them. For "layout6" in a 20
        // x 20 box at the origin the pitch is 5 and left is 3, so the large pane is 3 to 12 and
        // its neighbour starts at 13.
        p.Fill(Box{x, y, x + int(c.w) * pitch - 1, y + int(c.h) * pitch - 1}, color);
    }
}

// A ring from angle a0 to a1 (radians, clockwise from the positive x axis, y down).
void Arc(Painter& p, double cx, double cy, double r, double width, double a0, double a1, Color color)
{
    // The stroke lies half outside and half inside the radius r.
    const double outer = r + width / 2, inner = r - width / 2;
    // The conversion to int drops the fraction, so the box is widened by a pixel or two to keep
    // the rim from being clipped.
    const Box bounds{int(cx - outer) - 1, int(cy - outer) - 1, int(cx + outer) + 2, int(cy + outer) + 2};
    p.FillShape(bounds,
                [=](double x, double y) {
                    const double dx = x - cx, dy = y - cy;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 > outer * outer || d2 < inner * inner)
                        return false;
                    // atan2 gives -pi to pi, and the negative half is moved up so that angles run
                    // from 0 to 2 pi. Hence a0 must not exceed a1, and an arc across the positive
                    // x axis takes two calls, as in "motion", "power" and "playback".
                    double a = std::atan2(dy, dx);
                    if (a < 0)
                        a += 2 * std::numbers::pi;
                    return a >= a0 && a <= a1;
                },
                color);
}

} // namespace

// Has to accept the same names that DrawGlyph can draw, since Validate relies on it to refuse the
// others.
bool IsKnownGlyph(const std::string& name)
{
    for (const char* g : kPlainGlyphs)
        if (name == g)
            return true;
    return Layouts().count(name) > 0;
}

// Color paints the main shape; accent is used by some glyphs for details on top of it. An unknown
// name draws nothing and reports nothing.
void DrawGlyph(Painter& p, const std::string& name, const Box& box, Color color, Color accent)
{
    // Divided by 2.0 to keep the half pixel: a box from 0 to 15 has its centre at 7.5.
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    // The shorter side. Glyphs built on s, or on a unit u derived from it, grow with the box,
    // while those with plain numbers keep a fixed pixel size.
    const double s = std::min(box.Width(), box.Height());
    const auto layout = Layouts().find(name);
    if (layout != Layouts().end()) {
        DrawLayout(p, layout->second, box, color);
    } else if (name == "minimize") {
        p.Line(cx - 5, cy + 3.5, cx + 5, cy + 3.5, 1.6, color);
    } else if (name == "maximize") {
        // The right and bottom offsets are one larger than the left and top ones: around a centre
        // of (10, 10) the frame is 5, 6, 16, 15.
        p.StrokeRoundRect(Box{int(cx - 5), int(cy - 4), int(cx + 6), int(cy + 5)}, 1, 1.4, color);
        p.Line(cx - 4.5, cy - 3, cx + 5.5, cy - 3, 1.2, color);
    } else if (name == "close") {
        // The arms grow with the box up to 4.5 pixels, which a side of 15 reaches; a side of 10
        // gives 3.
        const double h = std::min(4.5, s * 0.3);
        p.Line(cx - h, cy - h, cx + h, cy + h, 1.7, color);
        p.Line(cx - h, cy + h, cx + h, cy - h, 1.7, color);
    } else if (name == "chevronDown") {
        // Two chevrons stacked, the second starting at the height where the first has its point.
        p.Line(cx - 5, cy - 4, cx, cy + 0.5, 1.7, color);
        p.Line(cx, cy + 0.5, cx + 5, cy - 4, 1.7, color);
        p.Line(cx - 5, cy + 0.5, cx, cy + 5, 1.7, color);
        p.Line(cx, cy + 5, cx + 5, cy + 0.5, 1.7, color);
    } else if (name == "check") {
        const double h = s * 0.5;
        // The short stroke ends at the low point from which the long one starts, so both must
        // share those coordinates.
        p.Line(cx - h * 0.62, cy + h * 0.02, cx - h * 0.15, cy + h * 0.5, 1.9, color);
        p.Line(cx - h * 0.15, cy + h * 0.5, cx + h * 0.65, cy - h * 0.5, 1.9, color);
    } else if (name == "star") {
        const double ro = s * 0.48, ri = s * 0.2;
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, beginning straight up because y grows downwards, with
            // outer and inner radius taking turns.
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double r = i % 2 ? ri : ro;
            // The 0.6 lowers the star a little: its top point reaches the full radius, but its two
            // lower points reach only about 0.81 of it.
            pts.push_back({cx + r * std::cos(a), cy + 0.6 + r * std::sin(a)});
        }
        // The points go in outline order; another order would make the edges cross.
        p.FillPolygon({pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]}, color);
    } else if (name == "clock") {
        const double r = s * 0.4;
        p.StrokeCircle(cx, cy, r, 1.4, color);
        p.Line(cx, cy, cx, cy - r * 0.6, 1.3, color);
        p.Line(cx, cy, cx + r * 0.5, cy + r * 0.1, 1.3, color);
    } else if (name == "tree") {
        // Here l and t are the top left corner of the drawing and u its full extent. A parent box,
        // a trunk with two branches and two child boxes are placed as fractions of it.
        const double l = cx - s * 0.42, t = cy - s * 0.42, u = s * 0.84;
        p.Fill(Box{int(l), int(t), int(l + u * 0.4), int(t + u * 0.3)}, color);
        p.Line(l + u * 0.18, t + u * 0.3, l + u * 0.18, t + u * 0.85, 1.2, color);
        p.Line(l + u * 0.18, t + u * 0.55, l + u * 0.5, t + u * 0.55, 1.2, color);
        p.Line(l + u * 0.18, t + u * 0.85, l + u * 0.5, t + u * 0.85, 1.2, color);
        p.Fill(Box{int(l + u * 0.52), int(t + u * 0.45), int(l + u), int(t + u * 0.67)}, color);
        p.Fill(Box{int(l + u * 0.52), int(t + u * 0.76), int(l + u), int(t + u * 0.98)}, color);
    } else if (name == "search" || name == "zoom") {
        const double r = s * 0.27;
        // The lens is moved up and left to leave room for the handle at the lower right.
        const double ox = cx - s * 0.08, oy = cy - s * 0.08;
        p.StrokeCircle(ox, oy, r, 1.6, color);
        // 0.72 is just over the cosine of 45 degrees, so the handle starts on the ring and not
        // inside the lens.
        p.Line(ox + r * 0.72, oy + r * 0.72, cx + s * 0.36, cy + s * 0.36, 2.2, color);
        if (name == "zoom") {
            p.Line(ox - r * 0.5, oy, ox + r * 0.5, oy, 1.3, color);
            p.Line(ox, oy - r * 0.5, ox, oy + r * 0.5, 1.3, color);
        }
    } else if (name == "arrowDown") {
        p.FillPolygon({{cx - 3.5, cy - 1.5}, {cx + 3.5, cy - 1.5}, {cx, cy + 2.5}}, color);
    } else if (name == "arrowUp") {
        p.FillPolygon({{cx - 3.5, cy + 1.5}, {cx + 3.5, cy + 1.5}, {cx, cy - 2.5}}, color);
    } else if (name == "arrowLeft") {
        p.FillPolygon({{cx + 1.5, cy - 3.5}, {cx + 1.5, cy + 3.5}, {cx - 2.5, cy}}, color);
    } else if (name == "arrowRight") {
        p.FillPolygon({{cx - 1.5, cy - 3.5}, {cx - 1.5, cy + 3.5}, {cx + 2.5, cy}}, color);
    } else if (name == "arrowUpLeft" || name == "arrowUpRight" || name == "arrowDownLeft" || name == "arrowDownRight") {
        // A triangle pointing into the corner the name gives.
        const double sx = name.find("Left") != std::string::npos ? -1 : 1;
        // The signs mirror one triangle into four. "arrowUpLeft" has both at -1, which puts the
        // right angle at (-3.5, -3.5) from the centre and the other points at (3, -3.5) and (-3.5,
        // 3).
        const double sy = name.find("Up") != std::string::npos ? -1 : 1;
        p.FillPolygon({{cx + sx * 3.5, cy + sy * 3.5}, {cx - sx * 3, cy + sy * 3.5}, {cx + sx * 3.5, cy - sy * 3}},
                      color);
    } else if (name == "plus" || name == "minus") {
        p.Line(cx - 4.5, cy, cx + 4.5, cy, 1.8, color);
        if (name == "plus")
            p.Line(cx, cy - 4.5, cx, cy + 4.5, 1.8, color);
    } else if (name == "drag") {
        // Four arrows out of a centre: steering by dragging on the picture.
        p.FillCircle(cx, cy, 1.6, color);
        p.FillPolygon({{cx - 3, cy - 4}, {cx + 3, cy - 4}, {cx, cy - 7.5}}, color);
        p.FillPolygon({{cx - 3, cy + 4}, {cx + 3, cy + 4}, {cx, cy + 7.5}}, color);
        p.FillPolygon({{cx - 4, cy - 3}, {cx - 4, cy + 3}, {cx - 7.5, cy}}, color);
        p.FillPolygon({{cx + 4, cy - 3}, {cx + 4, cy + 3}, {cx + 7.5, cy}}, color);
    } else if (name == "aim") {
        // A drawn rectangle with its centre: positioning by a rectangle.
        p.StrokeRoundRect(Box{int(cx - 7), int(cy - 5), int(cx + 8), int(cy + 6)}, 1, 1.3, color);
        p.Line(cx - 3, cy, cx + 3, cy, 1.3, color);
        p.Line(cx, cy - 3, cx, cy + 3, 1.3, color);
    } else if (name == "play") {
        p.FillPolygon({{cx - 3.5, cy - 5}, {cx - 3.5, cy + 5}, {cx + 5, cy}}, color);
    } else if (name == "pause") {
        p.Fill(Box{int(cx - 4), int(cy - 5), int(cx - 1), int(cy + 5)}, color);
        p.Fill(Box{int(cx + 1), int(cy - 5), int(cx + 4), int(cy + 5)}, color);
    } else if (name == "stop") {
        p.Fill(Box{int(cx - 4), int(cy - 4), int(cx + 5), int(cy + 5)}, color);
    } else if (name == "stopAll") {
        p.StrokeRoundRect(Box{int(cx - 6), int(cy - 6), int(cx + 6), int(cy + 6)}, 1, 1.2, color);
        p.Fill(Box{int(cx - 3), int(cy - 3), int(cx + 4), int(cy + 4)}, color);
    } else if (name == "faster" || name == "slower") {
        // The sign d mirrors the two triangles. For "faster" the tips lie 1 and 6 pixels to the
        // right of the centre, for "slower" as far to the left.
        const double d = name == "faster" ? 1 : -1;
        for (double o : {-3.5, 1.5})
            p.FillPolygon({{cx + d * o, cy - 4.5}, {cx + d * o, cy + 4.5}, {cx + d * (o + 4.5), cy}}, color);
    } else if (name == "step") {
        p.FillPolygon({{cx - 4, cy - 5}, {cx - 4, cy + 5}, {cx + 3, cy}}, color);
        p.Fill(Box{int(cx + 3), int(cy - 5), int(cx + 5), int(cy + 5)}, color);
    } else if (name == "record") {
        // The dot keeps its own red whatever color is passed; only the ring follows it. The
        // "recording" glyph differs in taking color for both.
        p.FillCircle(cx, cy, s * 0.2, Color{0xE0, 0x40, 0x3A});
        p.StrokeCircle(cx, cy, s * 0.3, 1.2, color);
    } else if (name == "sync") {
        // Two play marks side by side, from -5 to 0 and from 1 to 6, over one line that runs under
        // both.
        for (double o : {-4.0, 2.0})
            p.FillPolygon({{cx + o - 1, cy - 5}, {cx + o - 1, cy + 5}, {cx + o + 4, cy}}, color);
        p.Line(cx - 6, cy + 6.5, cx + 6, cy + 6.5, 1.2, color);
    } else if (name == "slice") {
        for (double x : {-5.0, -1.5, 2.0, 5.5})
            p.Fill(Box{int(cx + x - 1), int(cy - 5), int(cx + x + 1), int(cy + 5)}, color);
    } else if (name == "disk" || name == "diskFull") {
        // A drive box with its activity light; full, a bar fills it.
        const double u = s / 20.0;
        // Laid out on a grid of 20 units, so in a 20-pixel box u is one pixel. Centred on (10, 10)
        // the body is 2, 5, 18, 15 and the bar of "diskFull" 4, 7, 13, 13.
        const Box body{int(cx - 8 * u), int(cy - 5 * u), int(cx + 8 * u), int(cy + 5 * u)};
        p.StrokeRoundRect(body, 2 * u, 1.4 * u, color);
        if (name == "diskFull")
            p.Fill(Box{body.left + int(2.5 * u), body.top + int(2.5 * u), body.right - int(5 * u),
                       body.bottom - int(2.5 * u)},
                   color);
        else
            p.Line(cx - 5 * u, cy + 1.5 * u, cx + 1 * u, cy + 1.5 * u, 1.3 * u, color);
        // The bar stops 5 units short of the right side to leave room for this light, which is
        // drawn last in the accent colour.
        p.FillCircle(cx + 5 * u, cy + 1.5 * u, 1.2 * u, accent);
    } else if (name == "recording") {
        // The recording mark in the glyph's own colour, so that a channel not recording stays grey.
        p.FillCircle(cx, cy, s * 0.18, color);
        // The lower limit keeps the stroke at one pixel in small boxes: a side of 10 would
        // otherwise give 0.8.
        p.StrokeCircle(cx, cy, s * 0.34, std::max(1.0, s * 0.08), color);
    } else if (name == "motion") {
        // A point with waves going out on both sides.
        const double r = s * 0.12;
        p.FillCircle(cx, cy, r, color);
        // Two waves on each side, at about 0.28 and 0.43 of the side length from the centre.
        for (double k : {2.3, 3.6}) {
            // The right-hand wave crosses angle 0 and is therefore drawn in two pieces; the
            // left-hand one around pi needs a single call.
            Arc(p, cx, cy, r * k, std::max(1.0, s * 0.07), -0.7 + 2 * std::numbers::pi, 2 * std::numbers::pi, color);
            Arc(p, cx, cy, r * k, std::max(1.0, s * 0.07), 0, 0.7, color);
            Arc(p, cx, cy, r * k, std::max(1.0, s * 0.07), std::numbers::pi - 0.7, std::numbers::pi + 0.7, color);
        }
    } else if (name == "cover") {
        // A lens with something held in front of half of it.
        p.StrokeCircle(cx, cy, s * 0.32, std::max(1.0, s * 0.08), color);
        // Drawn after the ring, because it has to hide the ring's lower half.
        p.Fill(Box{int(cx - s * 0.45), int(cy), int(cx + s * 0.45) + 1, int(cy + s * 0.45) + 1}, color);
    } else if (name == "videoLoss") {
        // A screen struck through.
        const Box screen{int(cx - s * 0.4), int(cy - s * 0.3), int(cx + s * 0.4) + 1, int(cy + s * 0.3) + 1};
        p.StrokeRoundRect(screen, 1, std::max(1.0, s * 0.08), color);
        p.Line(cx - s * 0.45, cy + s * 0.4, cx + s * 0.45, cy - s * 0.4, std::max(1.0, s * 0.09), color);
    } else if (name == "alarmIn") {
        // A flash: the signal of an outside alarm input.
        const double u = s / 20.0;
        // The two triangles are the same shape turned half round about the centre, and the small
        // block after them closes the joint.
        p.FillPolygon({{cx + 2 * u, cy - 9 * u}, {cx - 5 * u, cy + 1 * u}, {cx - 0.5 * u, cy + 1 * u}}, color);
        p.FillPolygon({{cx - 2 * u, cy + 9 * u}, {cx + 5 * u, cy - 1 * u}, {cx + 0.5 * u, cy - 1 * u}}, color);
        p.Fill(Box{int(cx - 2 * u), int(cy - 1 * u), int(cx + 2 * u) + 1, int(cy + 1 * u) + 1}, color);
    } else if (name == "speaker") {
        p.Fill(Box{int(cx - 5), int(cy - 2), int(cx - 2), int(cy + 2)}, color);
        p.FillPolygon({{cx - 2, cy - 2}, {cx + 2, cy - 5}, {cx + 2, cy + 5}, {cx - 2, cy + 2}}, color);
        p.Line(cx + 4, cy - 2, cx + 4, cy + 2, 1.0, color);
    } else if (name == "camera") {
        const double u = s / 20.0;
        p.FillRoundRect(Box{int(cx - 9 * u), int(cy - 5 * u), int(cx + 4 * u), int(cy + 3 * u)}, 2 * u, color);
        p.FillPolygon({{cx + 4 * u, cy - 2 * u}, {cx + 9 * u, cy - 5 * u}, {cx + 9 * u, cy + 3 * u}, {cx + 4 * u, cy}},
                      color);
        p.Line(cx - 4 * u, cy + 3 * u, cx - 4 * u, cy + 7 * u, 2 * u, color);
        p.Line(cx - 8 * u, cy + 7 * u, cx, cy + 7 * u, 2 * u, color);
        // Painted after the body, which would otherwise cover it.
        p.FillCircle(cx - 6 * u, cy - 1 * u, 1.3 * u, accent);
    } else if (name == "first") {
        p.Fill(Box{int(cx - 5), int(cy - 5), int(cx - 3), int(cy + 5)}, color);
        p.FillPolygon({{cx + 5, cy - 5}, {cx + 5, cy + 5}, {cx - 2.5, cy}}, color);
    } else if (name == "fullscreen") {
        const double h = 6, k = 3.5;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                // The signs pick a corner of the frame, and subtracting them leads both strokes
                // back inwards: from (-6, -6) to (-2.5, -6) and to (-6, -2.5).
                const double x = cx + sx * h, y = cy + sy * h;
                p.Line(x, y, x - sx * k, y, 1.5, color);
                p.Line(x, y, x, y - sy * k, 1.5, color);
            }
    } else if (name == "closeAll") {
        p.StrokeRoundRect(Box{int(cx - 7), int(cy - 7), int(cx + 7), int(cy + 7)}, 2, 1.3, color);
        p.Line(cx - 3, cy - 3, cx + 3, cy + 3, 1.6, color);
        p.Line(cx - 3, cy + 3, cx + 3, cy - 3, 1.6, color);
    } else if (name == "relink") {
        const double r = s * 0.26, w = std::max(2.0, s * 0.055);
        // The ring stays open for 0.7 radians at the right, from 0.15 before the x axis to 0.55
        // after it.
        Arc(p, cx, cy, r, w, 0.55, 2 * std::numbers::pi - 0.15, color);
        const double a = 0.55;
        // The arrowhead sits where the arc begins, so the angle a must equal the start angle
        // passed to Arc above.
        const double tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
        const double k = s * 0.09;
        p.FillPolygon({{tx - k * 1.5, ty - k * 0.2}, {tx + k * 1.2, ty - k * 1.3}, {tx + k * 0.6, ty + k * 1.6}}, color);
        p.FillCircle(cx, cy, s * 0.07, accent);
    } else if (name == "lock") {
        const double u = s / 24.0;
        // Angles from pi to 2 pi are the upper half, as y grows downwards. The two lines below
        // carry the ends of the shackle down to the top of the body.
        Arc(p, cx, cy - 2 * u, 5 * u, 1.8 * u, std::numbers::pi, 2 * std::numbers::pi, color);
        p.Line(cx - 5 * u, cy - 2 * u, cx - 5 * u, cy + 1 * u, 1.8 * u, color);
        p.Line(cx + 5 * u, cy - 2 * u, cx + 5 * u, cy + 1 * u, 1.8 * u, color);
        p.FillRoundRect(Box{int(cx - 8 * u), int(cy + 1 * u), int(cx + 8 * u), int(cy + 11 * u)}, 2 * u, color);
        p.FillCircle(cx, cy + 5.5 * u, 1.6 * u, accent);
    } else if (name == "user") {
        const double u = s / 24.0;
        p.FillCircle(cx, cy - 4 * u, 4.5 * u, color);
        p.FillShape(
            Box{int(cx - 9 * u) - 1, int(cy + 1 * u) - 1, int(cx + 9 * u) + 2, int(cy + 10 * u) + 1},
            [=](double x, double y) {
                // Despite its name this is the flat lower edge of the shoulders: points below it
                // are cut off, which leaves the upper half of a circle 8.5 units in radius.
                const double top = cy + 10 * u;
                const double rx = 8.5 * u, ry = 8.5 * u;
                if (y > top)
                    return false;
                return (x - cx) * (x - cx) / (rx * rx) + (y - top) * (y - top) / (ry * ry) <= 1.0;
            },
            color);
    } else if (name == "power") {
        // A ring open at the top, with the stroke standing in the gap.
        const double r = s * 0.3, w = std::max(1.8, s * 0.08), gap = 0.6, top = 3 * std::numbers::pi / 2;
        // The gap of 0.6 on each side is centred on 3 pi / 2, straight up. The rest of the ring
        // crosses angle 0, hence the two arcs.
        Arc(p, cx, cy + s * 0.03, r, w, 0, top - gap, color);
        Arc(p, cx, cy + s * 0.03, r, w, top + gap, 2 * std::numbers::pi, color);
        p.Line(cx, cy - s * 0.38, cx, cy - s * 0.02, w, color);
    } else if (name == "loginIn" || name == "loginOut") {
        // A door with an arrow going in (the rights given) or out (the rights taken back).
        const double u = s / 24.0;
        p.StrokeRoundRect(Box{int(cx + 1 * u), int(cy - 8 * u), int(cx + 9 * u), int(cy + 8 * u)}, 1, 1.5 * u, color);
        // The door stays at the right for both names while tip and tail change places: the arrow
        // ends inside the door for "loginIn" and 9 units left of the centre for "loginOut".
        const double tip = name == "loginIn" ? cx + 3 * u : cx - 9 * u;
        const double tail = name == "loginIn" ? cx - 9 * u : cx + 3 * u;
        const double dir = tip > tail ? 1 : -1;
        // The shaft stops 2 units before the tip, where the head is still wider than the stroke,
        // so its blunt end does not show beyond the point.
        p.Line(tail, cy, tip - dir * 2 * u, cy, 1.8 * u, color);
        p.FillPolygon({{tip, cy}, {tip - dir * 4.5 * u, cy - 4 * u}, {tip - dir * 4.5 * u, cy + 4 * u}}, color);
    } else if (name == "snapshot") {
        // A still camera: body, finder hump, lens, flash.
        const double u = s / 20.0;
        p.FillRoundRect(Box{int(cx - 8 * u), int(cy - 4 * u), int(cx + 8 * u) + 1, int(cy + 6 * u) + 1}, 1.5 * u,
                        color);
        p.FillPolygon({{cx - 4 * u, cy - 4 * u},
                       {cx - 2.5 * u, cy - 7 * u},
                       {cx + 2.5 * u, cy - 7 * u},
                       {cx + 4 * u, cy - 4 * u}},
                      color);
        // A disc of the accent colour with a smaller one in color on top leaves a ring for the
        // lens, so the order of the two matters.
        p.FillCircle(cx, cy + 1.5 * u, 3.6 * u, accent);
        p.FillCircle(cx, cy + 1.5 * u, 2 * u, color);
        p.Fill(Box{int(cx - 6.5 * u), int(cy - 2.5 * u), int(cx - 4 * u), int(cy - 1 * u)}, accent);
    } else if (name == "colour") {
        // Three overlapping discs of the primaries: the picture's colours.
        const double u = s / 20.0, r = 4.2 * u;
        // The three discs have fixed colours and ignore both color and accent, so this glyph looks
        // the same in whatever colour a button state passes. Later discs cover earlier ones where
        // they overlap.
        p.FillCircle(cx, cy - 2.4 * u, r, Color{0xE0, 0x4A, 0x44});
        p.FillCircle(cx - 3 * u, cy + 2.6 * u, r, Color{0x44, 0xC0, 0x5E});
        p.FillCircle(cx + 3 * u, cy + 2.6 * u, r, Color{0x4A, 0x9C, 0xF8});
    } else if (name == "microphone") {
        // A microphone on its stand: the operator speaks to the device.
        const double u = s / 20.0;
        p.FillRoundRect(Box{int(cx - 2.5 * u), int(cy - 8 * u), int(cx + 3.5 * u), int(cy + 2.5 * u)}, 3 * u, color);
        // Angles from 0 to pi are the lower half, which makes the cradle open upwards around the
        // capsule.
        Arc(p, cx, cy - 1 * u, 5 * u, 1.4 * u, 0, std::numbers::pi, color);
        p.Line(cx, cy + 4 * u, cx, cy + 7 * u, 1.4 * u, color);
        p.Line(cx - 3 * u, cy + 7.5 * u, cx + 4 * u, cy + 7.5 * u, 1.4 * u, color);
    } else if (name == "playback") {
        // A play mark inside an arrow turning back: what was recorded, played again.
        const double u = s / 20.0, r = 6.6 * u, w = 1.5 * u, head = 3 * std::numbers::pi / 2 - 0.2;
        const double ox = cx, oy = cy;
        // The ring is open at the upper left, between pi + 0.45 and head. It is split at angle 0
        // because Arc cannot pass 2 pi.
        Arc(p, ox, oy, r, w, head, 2 * std::numbers::pi, color);
        Arc(p, ox, oy, r, w, 0, std::numbers::pi + 0.45, color);
        const double hx = ox + r * std::cos(head), hy = oy + r * std::sin(head);
        // (nx, ny) points outwards along the radius. (tx, ty) is the tangent towards smaller
        // angles, which is counter-clockwise on the screen and gives the sense of turning back.
        const double tx = std::sin(head), ty = -std::cos(head), nx = std::cos(head), ny = std::sin(head);
        const double k = 2.6 * u;
        // The tip lies along the tangent and the base lies across the ring, k to each side of the
        // stroke's middle line.
        p.FillPolygon({{hx + tx * k * 1.1, hy + ty * k * 1.1}, {hx + nx * k, hy + ny * k}, {hx - nx * k, hy - ny * k}},
                      color);
        p.FillPolygon({{ox - 2 * u, oy - 3 * u}, {ox - 2 * u, oy + 3 * u}, {ox + 3 * u, oy}}, color);
    } else if (name == "face") {
        // A face in the corners of a detection frame.
        const double u = s / 20.0, h = 8 * u, k = 3 * u;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const double x = cx + sx * h, y = cy + sy * h;
                p.Line(x, y, x - sx * k, y, 1.3 * u, color);
                p.Line(x, y, x, y - sy * k, 1.3 * u, color);
            }
        p.FillShape(
            Box{int(cx - 5 * u) - 1, int(cy - 6 * u) - 1, int(cx + 6 * u) + 2, int(cy + 7 * u) + 2},
            [=](double x, double y) {
                // Dividing by the half axes turns the ellipse, 4.3 units wide and 5.4 high from
                // its centre, into a circle of radius 1.
                const double dx = (x - cx) / (4.3 * u), dy = (y - cy) / (5.4 * u);
                return dx * dx + dy * dy <= 1.0;
            },
            color);
        // Eyes and mouth are drawn over the filled face and need an accent that differs from color
        // to be seen.
        p.FillCircle(cx - 1.7 * u, cy - 0.5 * u, 0.9 * u, accent);
        p.FillCircle(cx + 1.7 * u, cy - 0.5 * u, 0.9 * u, accent);
        p.Line(cx - 1.6 * u, cy + 2.8 * u, cx + 1.6 * u, cy + 2.8 * u, 1.0 * u, accent);
    } else if (name == "lampOn" || name == "lampOff") {
        // The lamp is built upwards from here, leaving four pixels under it, and is placed by the
        // bottom of the box instead of its centre.
        const double base = box.bottom - 4;
        // As wide as the box allows, as long as the dome stays below the box's top.
        const double r = std::min(box.Width() * 0.31, (base - 4 - (box.top + 3)) / 2.2);
        // In a box 40 wide and 20 high at the origin, base is 16 and the height limits r to 9 /
        // 2.2, about 4.1, which puts the dome's top at exactly 3. In a box 20 by 30 the width
        // decides instead, with r = 6.2.
        const double domeTop = base - 4 - r * 2.2;
        // A dome: a half circle on a short body, on a plinth.
        p.FillShape(Box{int(cx - r) - 1, int(domeTop) - 1, int(cx + r) + 2, int(base) + 1},
                    [=](double x, double y) {
                        // Cuts the shape at the sides and at the line where the plinth begins.
                        if (x < cx - r || x > cx + r || y > base - 3)
                            return false;
                        // This is the height of the half circle's centre. Below it the body has
                        // its full width, and above it the distance from the centre decides.
                        const double top = domeTop + r;
                        if (y >= top)
                            return true;
                        return (x - cx) * (x - cx) + (y - top) * (y - top) <= r * r;
                    },
                    color);
        // The plinth reaches two pixels beyond the dome on each side and takes the accent colour.
        p.FillRoundRect(Box{int(cx - r - 2), int(base - 3), int(cx + r + 3), int(base + 1)}, 1, accent);
        // The two lamps share the whole shape; the lit one adds a light spot at the upper left of
        // the dome, so any other difference has to come from the colours passed in.
        if (name == "lampOn")
            p.FillCircle(cx - r * 0.35, domeTop + r * 0.8, r * 0.28, Mix(color, Color{255, 255, 255}, 0.7));
    }
}

} // namespace skingen
