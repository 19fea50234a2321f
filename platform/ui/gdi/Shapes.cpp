/*
 * Draws rectangles, edges, controls, lines, polygons and arcs on a device context. An entry point
 * looks up the context, maps the caller's coordinates with ToSurface, then paints rectangles,
 * regions or line segments with the selected pen and brush or with system colours. Rectangle,
 * RoundRect and Ellipse meet in DrawShape, while Pie and PolyPolygon go through Polygon. The state
 * shared between calls is the current position, which MoveToEx sets and LineTo and PolylineTo read
 * and advance. It is stored in the caller's coordinates and mapped only when a line is drawn.
 */
#include "gdi/Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vela::ui;

namespace {

// Orders the corners so that left <= right and top <= bottom, which lets callers give any two
// opposite corners: (10, 20, 4, 5) becomes (4, 5, 10, 20).
RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// A closed shape: the brush fills the inside, the pen (inside-frame style) draws the outline.
void DrawShape(DcObject& d, const Region& shape, int penWidth)
{
    const PenObject& pen = *d.state.pen;
    const bool outline = (pen.style & PS_STYLE_MASK) != PS_NULL;
    // With a null pen nothing is reserved for an outline, so the brush covers the shape right up
    // to its edge.
    if (!outline) {
        FillRegionWithBrush(d, shape, *d.state.brush, d.state.rop2);
        return;
    }
    // Shrinks the shape by the pen width: a pixel stays inside only if the shape also covers the
    // pixels penWidth away to the left, right, top and bottom. For a span 0..10 and a pen of 2,
    // the copies cover -2..8 and 2..12, which leaves 2..8. When the pen is at least half the span,
    // inner becomes empty and the whole shape is painted as outline.
    Region inner = shape;
    for (int dx : {-penWidth, penWidth}) {
        Region moved = shape;
        moved.Offset(dx, 0);
        inner.Intersect(moved);
    }
    for (int dy : {-penWidth, penWidth}) {
        Region moved = shape;
        moved.Offset(0, dy);
        inner.Intersect(moved);
    }
    FillRegionWithBrush(d, inner, *d.state.brush, d.state.rop2);
    const Pixel color = DcPixel(d, PenColor(d, pen));
    // The outline is exactly what the shrinking removed, so it shares no pixel with the fill. With
    // a raster operation such as R2_NOT, an overlap would apply the operation twice and undo it.
    Region::Difference(shape, inner).ForEachRect([&](const RECT& r) { FillSolid(d, r, color, d.state.rop2); });
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto d = FindDc(dc);
    if (!d || !rect)
        return FALSE;
    // A brush may be given as a system colour index plus one.
    std::shared_ptr<BrushObject> b = Find<BrushObject>(brush);
    const auto index = reinterpret_cast<std::uintptr_t>(brush);
    // The handle lookup comes first, and only a value that is no known brush is read as a colour
    // number. The range 1..31 matches the 31 system colours: 6 gives index 5, COLOR_WINDOW.
    if (!b && index >= 1 && index <= 31)
        b = Find<BrushObject>(GetSysColorBrush(static_cast<int>(index - 1)));
    if (!b)
        return FALSE;
    FillWithBrush(*d, d->ToSurface(*rect), *b);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto d = FindDc(dc);
    auto b = Find<BrushObject>(brush);
    if (!d || !rect || !b)
        return FALSE;
    const RECT r = d->ToSurface(*rect);
    // An empty or reversed rectangle counts as success with nothing drawn. Past this point the
    // rectangle has at least one row and one column.
    if (r.left >= r.right || r.top >= r.bottom)
        return TRUE;
    // The frame is one pixel thick and lies inside the rectangle. The side strips leave out the
    // top and bottom rows, which already hold the corners: for (0, 0, 10, 5) the rows 0 and 4 are
    // drawn in full and the sides cover rows 1..3.
    FillWithBrush(*d, RECT{r.left, r.top, r.right, r.top + 1}, *b);
    FillWithBrush(*d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *b);
    FillWithBrush(*d, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *b);
    FillWithBrush(*d, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *b);
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    auto d = FindDc(dc);
    if (!d || !rect)
        return FALSE;
    // R2_NOT flips what is on the surface and ignores the source colour, so the 0 is only a
    // filler. A second call with the same rectangle brings the old pixels back.
    FillSolid(*d, d->ToSurface(*rect), 0, R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    auto d = FindDc(dc);
    if (!d || !rect)
        return FALSE;
    // Every other pixel inverted, so drawing it twice restores the picture.
    const RECT r = d->ToSurface(*rect);
    for (int x = r.left; x < r.right; ++x) {
        // The dots are counted from the rectangle's own corner, not from the surface's, so a
        // repeated call hits the same pixels and the pattern moves with the rectangle.
        if (((x - r.left) & 1) == 0) {
            PlotPixel(*d, x, r.top, 0, R2_NOT);
            // In a rectangle one pixel high the top and bottom rows are the same, and a second
            // inversion would wipe out the first. The check for the right column below does the
            // same for a width of one.
            if (r.bottom - 1 > r.top)
                PlotPixel(*d, x, r.bottom - 1, 0, R2_NOT);
        }
    }
    // The corner rows are left out because the loop above has handled them, and inverting a corner
    // again would clear its dot.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if (((y - r.top) & 1) == 0) {
            PlotPixel(*d, r.left, y, 0, R2_NOT);
            if (r.right - 1 > r.left)
                PlotPixel(*d, r.right - 1, y, 0, R2_NOT);
        }
    }
    return TRUE;
}

namespace {

// Draws one ring of an edge, limited to the sides in flags, and shrinks r by a pixel on each of
// those sides. A second call with the same r therefore draws the next ring inwards.
void EdgeLines(DcObject& d, RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT flags)
{
    const Pixel tl = DcPixel(d, topLeft), br = DcPixel(d, bottomRight);
    if (flags & BF_TOP)
        FillSolid(d, RECT{r.left, r.top, r.right, r.top + 1}, tl);
    if (flags & BF_LEFT)
        FillSolid(d, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    // Drawn after the top and left lines, so the shared top-right and bottom-left corners end up
    // in the bottomRight colour.
    if (flags & BF_BOTTOM)
        FillSolid(d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (flags & BF_RIGHT)
        FillSolid(d, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
    // r may change only after the four fills, since they all measure from the same outer
    // rectangle.
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

} // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    auto d = FindDc(dc);
    if (!d || !rect)
        return FALSE;
    RECT r = d->ToSurface(*rect);
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    if (flags & (BF_FLAT | BF_MONO)) {
        // BF_MONO wins over BF_FLAT when both are set. It takes the window frame colour and draws
        // just the outer ring, while a flat edge has a shadow ring outside and a face-coloured one
        // inside.
        const COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
        if (edge & BDR_OUTER)
            EdgeLines(*d, r, c, c, flags);
        if ((edge & BDR_INNER) && !(flags & BF_MONO))
            EdgeLines(*d, r, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE), flags);
    } else {
        // The outer ring must come first, because EdgeLines moves r inwards for the inner one. If
        // both the raised and the sunken bit of a ring are set, raised is used. With both rings
        // and all four sides, (0, 0, 20, 20) shrinks to (2, 2, 18, 18).
        if (edge & BDR_RAISEDOUTER)
            EdgeLines(*d, r, light, dark, flags);
        else if (edge & BDR_SUNKENOUTER)
            EdgeLines(*d, r, shadow, hilight, flags);
        if (edge & BDR_RAISEDINNER)
            EdgeLines(*d, r, hilight, shadow, flags);
        else if (edge & BDR_SUNKENINNER)
            EdgeLines(*d, r, dark, light, flags);
    }
    // r is now what the rings left over, so the face colour does not paint over them.
    if (flags & BF_MIDDLE)
        FillSolid(*d, r, DcPixel(*d, GetSysColor(COLOR_3DFACE)));
    // rect is input and output here: the caller gets back the area inside the edge, for placing
    // content. Without BF_ADJUST it stays unchanged.
    if (flags & BF_ADJUST) {
        const int dx = d->X(0), dy = d->Y(0);
        *rect = RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    auto d = FindDc(dc);
    if (!d || !rect)
        return FALSE;
    // r stays in the caller's coordinates because FrameRect does its own mapping. Direct calls to
    // FillSolid and DrawLine need the result of ToSurface instead, and mixing the two would shift
    // the border against the face.
    RECT r = *rect;
    const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    const COLORREF glyph = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    // The low byte of state holds the kind of control, and the flags such as DFCS_CHECKED lie
    // above it. DFCS_BUTTONCHECK is 0, so a DFC_BUTTON without any kind bits is drawn as a check
    // box.
    if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONCHECK) {
        FillSolid(*d, d->ToSurface(r), DcPixel(*d, GetSysColor(COLOR_WINDOW)));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        if (state & DFCS_CHECKED) {
            const RECT s = d->ToSurface(r);
            const int w = s.right - s.left, h = s.bottom - s.top;
            // The tick is laid out on a grid of 13 units and scaled with integer division. A 13 by
            // 13 box gives (3,6), (5,9), (10,3) and a pen of 1, a 26 by 26 box gives (6,12),
            // (10,18), (20,6) and a pen of 3.
            const POINT pts[] = {{s.left + w * 3 / 13, s.top + h * 6 / 13},
                                 {s.left + w * 5 / 13, s.top + h * 9 / 13},
                                 {s.left + w * 10 / 13, s.top + h * 3 / 13}};
            PenObject pen;
            pen.color = glyph;
            pen.width = std::max(1, w / 7);
            DrawLine(*d, pts[0], pts[1], pen, true);
            DrawLine(*d, pts[1], pts[2], pen, true);
        }
        return TRUE;
    }
    if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONRADIO) {
        const RECT s = d->ToSurface(r);
        Region outer = EllipseRegion(s);
        // The ring is the ellipse minus one that is a pixel smaller on each side, so border and
        // inside are filled without overlapping.
        Region inner = EllipseRegion(RECT{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1});
        Region::Difference(outer, inner).ForEachRect(
            [&](const RECT& q) { FillSolid(*d, q, DcPixel(*d, GetSysColor(COLOR_3DSHADOW))); });
        inner.ForEachRect([&](const RECT& q) { FillSolid(*d, q, DcPixel(*d, GetSysColor(COLOR_WINDOW))); });
        if (state & DFCS_CHECKED) {
            const int w = s.right - s.left;
            // The dot keeps its proportion to the button, but with at least 3 pixels between it
            // and the bounds: width 13 gives an inset of 4 and a dot 5 wide, width 9 would give 2
            // and is raised to 3.
            const int inset = std::max(3, w * 4 / 13);
            EllipseRegion(RECT{s.left + inset, s.top + inset, s.right - inset, s.bottom - inset})
                .ForEachRect([&](const RECT& q) { FillSolid(*d, q, DcPixel(*d, glyph)); });
        }
        return TRUE;
    }
    // Push buttons and scroll arrows: a flat face with a border and, for arrows, a triangle.
    RECT s = d->ToSurface(r);
    FillSolid(*d, s, DcPixel(*d, GetSysColor(pushed ? COLOR_3DSHADOW : COLOR_3DFACE)));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    if (type == DFC_SCROLL) {
        const int kind = state & 0xFF;
        const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
        // The arrow's depth is a quarter of the shorter side, but at least 2 so that it still has
        // a direction.
        const int n = std::max(2, std::min(s.right - s.left, s.bottom - s.top) / 4);
        const Pixel c = DcPixel(*d, glyph);
        // Builds the triangle from n one-pixel strips centred on (cx, cy), rows for up and down,
        // columns for left and right. In a 16 by 16 button n is 4, and the up arrow covers rows
        // 6..9 with widths 1, 3, 5 and 7. Down and right run the widths the other way round. Other
        // kinds keep just the face and border.
        for (int i = 0; i < n; ++i) {
            switch (kind) {
            case DFCS_SCROLLUP:
                FillSolid(*d, RECT{cx - i, cy - n / 2 + i, cx + i + 1, cy - n / 2 + i + 1}, c);
                break;
            case DFCS_SCROLLDOWN:
            case DFCS_SCROLLCOMBOBOX:
                FillSolid(*d, RECT{cx - (n - 1 - i), cy - n / 2 + i, cx + (n - 1 - i) + 1, cy - n / 2 + i + 1}, c);
                break;
            case DFCS_SCROLLLEFT:
                FillSolid(*d, RECT{cx - n / 2 + i, cy - i, cx - n / 2 + i + 1, cy + i + 1}, c);
                break;
            case DFCS_SCROLLRIGHT:
                FillSolid(*d, RECT{cx - n / 2 + i, cy - (n - 1 - i), cx - n / 2 + i + 1, cy + (n - 1 - i) + 1}, c);
                break;
            default:
                break;
            }
        }
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    // The old position has to be handed out before the next statement replaces it.
    if (old)
        *old = d->state.position;
    d->state.position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point)
{
    auto d = FindDc(dc);
    if (!d || !point)
        return FALSE;
    *point = d->state.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    DrawLine(*d, d->ToSurface(d->state.position), d->ToSurface(POINT{x, y}), *d->state.pen);
    // The end point becomes the start of the next LineTo, kept unmapped like the position that
    // MoveToEx stores.
    d->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    auto d = FindDc(dc);
    if (!d || !points || count < 2)
        return FALSE;
    // Joins neighbouring points, so count points give count - 1 segments. The current position is
    // neither used nor changed, unlike in PolylineTo.
    for (int i = 0; i + 1 < count; ++i)
        DrawLine(*d, d->ToSurface(points[i]), d->ToSurface(points[i + 1]), *d->state.pen);
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count)
{
    auto d = FindDc(dc);
    if (!d || !points)
        return FALSE;
    // The first segment starts at the current position, so even a single point draws a line. A
    // count of 0 succeeds and leaves the position alone.
    for (DWORD i = 0; i < count; ++i) {
        DrawLine(*d, d->ToSurface(d->state.position), d->ToSurface(points[i]), *d->state.pen);
        d->state.position = points[i];
    }
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    auto d = FindDc(dc);
    if (!d || !points || count < 2)
        return FALSE;
    // The caller's points are const, so a copy is mapped once and then serves both the fill and
    // the outline.
    std::vector<POINT> pts(points, points + count);
    for (POINT& p : pts)
        p = d->ToSurface(p);
    FillRegionWithBrush(*d, PolygonRegion(pts, d->state.polyFillMode), *d->state.brush, d->state.rop2);
    // Drawn after the fill so that the pen stays on top. The modulo closes the figure: with 3
    // points the segments are 0-1, 1-2 and 2-0.
    for (int i = 0; i < count; ++i)
        DrawLine(*d, pts[i], pts[(i + 1) % count], *d->state.pen);
    return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons)
{
    if (!points || !counts || polygons < 0)
        return FALSE;
    // The vertices of all polygons lie one after another: counts {3, 4} use points 0..2 and then
    // 3..6. A negative count ends the walk, with the polygons before it already drawn.
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0)
            return FALSE;
        Polygon(dc, points, counts[i]);
        points += counts[i];
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    const RECT r = Normalised(d->ToSurface(RECT{left, top, right, bottom}));
    // A pen width of 0 still gives an outline of one pixel. Without the minimum, DrawShape would
    // shrink by nothing and leave no outline.
    DrawShape(*d, Region(r), std::max(d->state.pen->width, 1));
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    const RECT r = Normalised(d->ToSurface(RECT{left, top, right, bottom}));
    DrawShape(*d, RoundRectRegion(r, width, height), std::max(d->state.pen->width, 1));
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    const RECT r = Normalised(d->ToSurface(RECT{left, top, right, bottom}));
    DrawShape(*d, EllipseRegion(r), std::max(d->state.pen->width, 1));
    return TRUE;
}

namespace {

// Points of the ellipse in rect from the angle of (x1,y1) counter-clockwise to that of (x2,y2).
std::vector<POINT> ArcPoints(const RECT& r, int x1, int y1, int x2, int y2)
{
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // Surface y grows downwards, so it is subtracted from cy to make angles grow
    // counter-clockwise. The two points only give directions from the centre and need not lie on
    // the ellipse.
    double a1 = std::atan2(cy - y1, x1 - cx), a2 = std::atan2(cy - y2, x2 - cx);
    // atan2 returns values between -pi and pi, so an end at or before the start is moved one turn
    // on. From the top (pi/2) to the right (0) the sweep becomes 3/2 pi, through the left and the
    // bottom. Equal angles give the full ellipse.
    if (a2 <= a1)
        a2 += 2 * M_PI;
    // Sweep times the larger radius is roughly the arc length, so segments are about a pixel long:
    // a full circle of radius 50 takes 314 steps. The minimum of 8 also keeps the division below
    // away from zero.
    const int steps = std::max(8, static_cast<int>((a2 - a1) * std::max(rx, ry)));
    std::vector<POINT> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = a1 + (a2 - a1) * i / steps;
        pts.push_back({static_cast<LONG>(std::lround(cx + rx * std::cos(a))),
                       static_cast<LONG>(std::lround(cy - ry * std::sin(a)))});
    }
    return pts;
}

} // namespace

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    // The points are computed in the caller's coordinates and mapped one by one. The first and
    // last are not joined, so the arc stays open.
    auto pts = ArcPoints(RECT{left, top, right, bottom}, x1, y1, x2, y2);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        DrawLine(*d, d->ToSurface(pts[i]), d->ToSurface(pts[i + 1]), *d->state.pen);
    return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    auto pts = ArcPoints(RECT{left, top, right, bottom}, x1, y1, x2, y2);
    // The centre as the last vertex makes Polygon draw both straight sides, from the arc's end to
    // the centre and back to its start. Polygon also checks the context and does the mapping.
    pts.push_back({(left + right) / 2, (top + bottom) / 2});
    return Polygon(dc, pts.data(), static_cast<int>(pts.size()));
}
