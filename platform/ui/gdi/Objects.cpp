/*
 * Creates, describes and deletes GDI objects by handle, and provides the rectangle helpers. The
 * creation functions fill in a shared object and register it with AddObject, whose result becomes
 * the handle; later calls look that handle up and branch on the object's kind. The rectangle
 * helpers keep no state and treat rectangles as half-open, with right and bottom lying just
 * outside.
 */
#include "gdi/GdiObject.h"

#include <algorithm>
#include <cstring>

using namespace vela::ui;

BOOL DeleteObject(HGDIOBJ object)
{
    auto found = FindObject(object);
    if (!found)
        return FALSE;
    // Deleting a stock object reports success but leaves it registered, so callers need not tell
    // stock objects from their own.
    if (found->stock)
        return TRUE;
    // DCs are deleted with DeleteDC, icons with DestroyIcon.
    if (found->kind == GdiKind::Dc || found->kind == GdiKind::MemDc || found->kind == GdiKind::Icon ||
        found->kind == GdiKind::ImageList)
        return FALSE;
    return RemoveObject(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto found = FindObject(object);
    if (!found || found->kind == GdiKind::Icon || found->kind == GdiKind::ImageList)
        return 0;
    // Returned as is, so the GdiKind values of these kinds have to equal the OBJ_ constants. Icons
    // and image lists have no such constant and give 0 above.
    return static_cast<DWORD>(found->kind);
}

namespace {

// A null buffer asks for the size needed. A short buffer receives the leading bytes and the count
// copied, so size 4 yields the first four bytes and returns 4.
template <class T>
int CopyOut(const T& value, int size, LPVOID buffer)
{
    if (!buffer)
        return sizeof(T);
    const int n = std::min<int>(size, sizeof(T));
    if (n <= 0)
        return 0;
    std::memcpy(buffer, &value, n);
    return n;
}

BITMAP DescribeBitmap(const BitmapObject& b)
{
    BITMAP bm{};
    bm.bmWidth = b.Width();
    bm.bmHeight = b.Height();
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b.bitsPerPixel);
    // Monochrome rows are padded to 16 bits: width 17 gives (32 / 16) * 2 = 4 bytes. Other depths
    // are reported with four bytes per pixel, here 68.
    bm.bmWidthBytes = b.bitsPerPixel == 1 ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
    if (b.dibSection)
        bm.bmBits = b.dibMemory.get();
    return bm;
}

} // namespace

int GetObject(HGDIOBJ object, int size, LPVOID buffer)
{
    auto found = FindObject(object);
    if (!found || size < 0)
        return 0;
    switch (found->kind) {
    case GdiKind::Bitmap: {
        const auto& b = static_cast<const BitmapObject&>(*found);
        // The buffer size picks the answer: a DIB section fills a DIBSECTION only if one fits, and
        // otherwise is described as a plain BITMAP. A size query passing 0 therefore gets the size
        // of BITMAP.
        if (b.dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = DescribeBitmap(b);
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = ds.dsBm.bmWidth;
            // In a BITMAPINFOHEADER a negative height marks rows stored from the top down.
            ds.dsBmih.biHeight = b.topDown ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = 32;
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight);
            return CopyOut(ds, size, buffer);
        }
        return CopyOut(DescribeBitmap(b), size, buffer);
    }
    case GdiKind::Brush: {
        const auto& b = static_cast<const BrushObject&>(*found);
        LOGBRUSH lb{b.style, b.color, static_cast<ULONG_PTR>(b.hatch)};
        return CopyOut(lb, size, buffer);
    }
    case GdiKind::Pen: {
        const auto& p = static_cast<const PenObject&>(*found);
        // The width of a LOGPEN is a POINT of which only x counts.
        LOGPEN lp{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color};
        return CopyOut(lp, size, buffer);
    }
    case GdiKind::Font:
        return CopyOut(static_cast<const FontObject&>(*found).logFont, size, buffer);
    default:
        return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<PenObject>();
    pen->style = style;
    // Width 0 means a one-pixel pen in GDI, so it is stored as 1.
    pen->width = std::max(width, 1);
    pen->color = color;
    // Styled pens are only drawn dashed when they are one pixel wide, as on Windows.
    const int s = style & PS_STYLE_MASK;
    // PS_DASH to PS_DASHDOTDOT are consecutive values, so the range leaves PS_SOLID and PS_NULL
    // alone. A PS_DASH pen of width 3 is stored as solid.
    if (width > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT)
        pen->style = PS_SOLID;
    return static_cast<HPEN>(AddObject(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush)
        return nullptr;
    const int s = static_cast<int>(style & PS_STYLE_MASK);
    // Custom dash lengths are not used: a user-styled pen becomes dotted, and CreatePen then makes
    // it solid if it is wider than one pixel. The width is capped before the cast, so a huge DWORD
    // cannot turn negative.
    return CreatePen(s == PS_USERSTYLE ? PS_DOT : s, static_cast<int>(std::min<DWORD>(width, 1000)), brush->lbColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<BrushObject>();
    brush->color = color;
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // FillWithBrush uses the hatch number as an index into its six patterns, so anything outside
    // that range is refused here.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_HATCHED;
    brush->hatch = hatch;
    brush->color = color;
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b)
        return nullptr;
    const Surface pixels = PixelsOf(*b);
    // An empty pattern must not reach FillWithBrush, which takes remainders by the pattern's width
    // and height.
    if (pixels.IsEmpty())
        return nullptr;
    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_PATTERN;
    brush->pattern = std::make_shared<Surface>(pixels);
    // Tells FillWithBrush to replace the pattern's black and white with the DC's text and
    // background colours.
    brush->monoPattern = b->bitsPerPixel == 1;
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<BrushObject>();
        b->style = BS_NULL;
        return static_cast<HBRUSH>(AddObject(b));
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        // For a pattern brush the lbHatch field carries the bitmap handle instead of a hatch
        // number.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        return nullptr;
    }
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// A null rectangle counts as empty, and so does an inverted one, such as InflateRect leaves after
// shrinking too far.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->left >= rect->right || rect->top >= rect->bottom; }

BOOL PtInRect(const RECT* rect, POINT p)
{
    // The left and top edges are inside, the right and bottom ones are not: {0, 0, 10, 10}
    // contains (9, 9) but not (10, 10).
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local so that dst may be the same rectangle as a or b. {0, 0, 10, 10} with {5, 5,
    // 20, 20} gives {5, 5, 10, 10}; rectangles that merely touch give an empty result and FALSE.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle is left out entirely, so its coordinates cannot stretch the union.
    if (IsRectEmpty(a)) {
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    // The overlap has to span a's full height or full width and touch one of its sides. From {0,
    // 0, 10, 10}, subtracting {0, 0, 4, 10} gives {4, 0, 10, 10}, while {3, 0, 6, 10} would split
    // it and changes nothing. If b covers a, left moves to 10 and the result is empty.
    if (IntersectRect(&i, a, b)) {
        // Only a subtraction that leaves a rectangle changes it.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // Compares coordinates only, so two empty rectangles at different places differ. A null on
    // either side gives FALSE.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
