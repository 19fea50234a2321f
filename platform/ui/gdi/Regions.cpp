/*
 * Implements the region handle calls and the region painting calls on top of Region. Handles
 * resolve to the stored Region through RegionFromHandle or its writable twin, and new regions are
 * wrapped by CreateRegionHandle. Arguments are checked first, then the geometry is left to Region,
 * RegionBuilder or the shape helpers. Painting works on a copy shifted by OnSurface, so the region
 * behind the handle stays as it was.
 */
#include "gdi/GdiObject.h"
#include "gdi/Paint.h"
#include "win/RegionData.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace vela::ui {

const Region* RegionFromHandle(HRGN region)
{
    auto object = Find<RegionObject>(region);
    return object ? &object->region : nullptr;
}

Region* MutableRegionFromHandle(HRGN region)
{
    auto object = Find<RegionObject>(region);
    return object ? &object->region : nullptr;
}

HRGN CreateRegionHandle(Region region)
{
    auto object = std::make_shared<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(AddObject(object));
}

} // namespace vela::ui

using namespace vela::ui;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Windows accepts the corners in either order.
    return CreateRegionHandle(Region(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                     std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    // The helper gets ordered corners, so (10,10,0,0) describes the same shape as (0,0,10,10).
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return CreateRegionHandle(RoundRectRegion(r, ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return CreateRegionHandle(EllipseRegion(r));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // A negative count has to be refused before it becomes the span's unsigned size.
    if (!points || count < 0)
        return nullptr;
    return CreateRegionHandle(PolygonRegion(std::span<const POINT>(points, count), fillMode));
}

// dst must already be a region; the result is its new complexity. An unknown mode returns ERROR
// and leaves dst unchanged.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
{
    Region* out = MutableRegionFromHandle(dst);
    const Region* a = RegionFromHandle(src1);
    if (!out || !a)
        return ERROR;
    // Copying uses src1 alone, so src2 is not looked up and may be null.
    if (mode == RGN_COPY) {
        if (out != a)
            *out = *a;
        return out->Complexity();
    }
    const Region* b = RegionFromHandle(src2);
    if (!b)
        return ERROR;
    // The common case is accumulating into the first source: do it in place.
    if (out == a) {
        switch (mode) {
        case RGN_OR: out->Union(*b); break;
        case RGN_AND: out->Intersect(*b); break;
        case RGN_DIFF: out->Subtract(*b); break;
        case RGN_XOR: out->Xor(*b); break;
        default: return ERROR;
        }
        return out->Complexity();
    }
    // dst may also be src2: the static forms finish a separate result before it is assigned.
    switch (mode) {
    case RGN_OR: *out = Region::Union(*a, *b); break;
    case RGN_AND: *out = Region::Intersection(*a, *b); break;
    case RGN_DIFF: *out = Region::Difference(*a, *b); break;
    case RGN_XOR: *out = Region::SymmetricDifference(*a, *b); break;
    default: return ERROR;
    }
    return out->Complexity();
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data)
{
    // count is tested before any header field is read, as a shorter buffer may not hold them.
    if (!data || count < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    const std::size_t rectBytes = std::size_t(data->rdh.nCount) * sizeof(RECT);
    // The check above keeps this subtraction from wrapping. With a 32-byte header and 16-byte
    // RECTs, nCount = 2 needs a count of at least 64.
    if (std::size_t(count) - sizeof(RGNDATAHEADER) < rectBytes)
        return nullptr;
    int dx = 0, dy = 0;
    if (xform) {
        // Only a pure translation can be applied by shifting edges; scaling, shear or rotation is
        // refused.
        if (xform->eM11 != 1.0f || xform->eM22 != 1.0f || xform->eM12 != 0.0f || xform->eM21 != 0.0f)
            return nullptr;
        // The cast drops the fraction toward zero, so 2.7 moves by 2 and -2.7 by -2.
        dx = static_cast<int>(xform->eDx);
        dy = static_cast<int>(xform->eDy);
    }
    const char* rects = data->Buffer;
    // The builder takes rectangles in any order, so the data need not be sorted; empty ones add
    // nothing.
    RegionBuilder builder;
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT r;
        std::memcpy(&r, rects + std::size_t(i) * sizeof(RECT), sizeof r);
        builder.AddRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    return CreateRegionHandle(builder.Finish());
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* r = MutableRegionFromHandle(region);
    if (!r)
        return ERROR;
    r->Offset(dx, dy);
    return r->Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const Region* r = RegionFromHandle(region);
    return r && r->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    const Region* r = RegionFromHandle(region);
    return r && rect && r->Intersects(*rect) ? TRUE : FALSE;
}

// An empty region still succeeds: rect becomes all zero and the result is NULLREGION, distinct
// from ERROR.
int GetRgnBox(HRGN region, LPRECT rect)
{
    const Region* r = RegionFromHandle(region);
    if (!r || !rect)
        return ERROR;
    *rect = r->Bounds();
    return r->Complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    Region* r = MutableRegionFromHandle(region);
    if (!r)
        return FALSE;
    r->SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    const Region* ra = RegionFromHandle(a);
    const Region* rb = RegionFromHandle(b);
    // Regions are kept normalised, so comparing bands compares areas. Two handles that both fail
    // to resolve are not equal.
    return ra && rb && *ra == *rb ? TRUE : FALSE;
}

namespace {

// A region in logical coordinates moved onto the DC's surface.
Region OnSurface(const DcObject& dc, const Region& region)
{
    // The handle's own region must keep its logical coordinates, hence the copy. The shift is
    // where logical (0,0) falls on the surface; nothing is scaled.
    Region r = region;
    r.Offset(dc.X(0), dc.Y(0));
    return r;
}

} // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    auto d = FindDc(dc);
    const Region* r = RegionFromHandle(region);
    auto b = Find<BrushObject>(brush);
    if (!d || !r || !b)
        return FALSE;
    FillRegionWithBrush(*d, OnSurface(*d, *r), *b);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    auto d = FindDc(dc);
    const Region* r = RegionFromHandle(region);
    if (!d || !r)
        return FALSE;
    FillRegionWithBrush(*d, OnSurface(*d, *r), *d->state.brush);
    return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    auto d = FindDc(dc);
    const Region* r = RegionFromHandle(region);
    if (!d || !r)
        return FALSE;
    // The rectangles are disjoint, which matters here: a pixel visited twice would be inverted
    // back. R2_NOT depends on the destination alone, so the pixel argument of 0 is only a
    // placeholder.
    OnSurface(*d, *r).ForEachRect([&](const RECT& rect) { FillSolid(*d, rect, 0, R2_NOT); });
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    auto d = FindDc(dc);
    const Region* r = RegionFromHandle(region);
    auto b = Find<BrushObject>(brush);
    if (!d || !r || !b || width < 0 || height < 0)
        return FALSE;
    // The frame is the region minus the region shrunk by width and height: a pixel stays inside
    // when its neighbours that far in every direction are inside too.
    Region inner = *r;
    // For a square of [0,10) both ways with width 2 and height 1, the shifts to [-2,8) and [2,12)
    // leave columns [2,8), the vertical ones leave rows [1,9), and the frame is what surrounds
    // that.
    for (int dx : {-width, width}) {
        Region moved = *r;
        moved.Offset(dx, 0);
        inner.Intersect(moved);
    }
    for (int dy : {-height, height}) {
        Region moved = *r;
        moved.Offset(0, dy);
        inner.Intersect(moved);
    }
    // With width and height both 0, inner equals the region, so the frame is empty and the call
    // still returns TRUE.
    Region frame = Region::Difference(*r, inner);
    FillRegionWithBrush(*d, OnSurface(*d, frame), *b);
    return TRUE;
}
