/*
 * Builds window outlines from the corners of a frame bitmap and draws pieces of such bitmaps. A
 * corner's square is clamped to the bitmap and turned into a region of its non-key pixels, which
 * the pair function merges into the caller's region.
 */
#include "SkinCorner.h"

#include "SkinDraw.h"

#include <algorithm>

HRGN CreateCornerRegion(int corner, HBITMAP bitmap, int x, int y)
{
    SkinBitmapPixels bits;
    if (corner < 0 || corner > 3 || !bits.Read(bitmap))
        return nullptr;
    const SIZE size = bits.size;

    // In a bitmap 200 wide, corner 1 spans columns 190 to 199; in one 6 wide it spans 0 to 5, the
    // same columns as corner 0.
    const int left = (corner == 1 || corner == 3) ? std::max(0, static_cast<int>(size.cx) - 10) : 0;
    const int top = (corner == 2 || corner == 3) ? std::max(0, static_cast<int>(size.cy) - 10) : 0;
    const int right = std::min(static_cast<int>(size.cx), left + 10);
    const int bottom = std::min(static_cast<int>(size.cy), top + 10);
    return CreateKeyedRegion(bits, RECT{left, top, right, bottom}, kSkinMaskColor, x, y);
}

void AddRectToRegion(HRGN region, int left, int top, int right, int bottom)
{
    HRGN part = ::CreateRectRgn(left, top, right, bottom);
    ::CombineRgn(region, region, part, RGN_OR);
    ::DeleteObject(part);
}

void AddCornerPairToRegion(HRGN region, HBITMAP bitmap, int first, int y)
{
    if (bitmap == nullptr)
        return;
    // A first of 0 adds the top pair, 2 the bottom pair; an unreadable bitmap gives null and adds
    // nothing.
    for (int corner = first; corner < first + 2; ++corner)
        if (HRGN part = CreateCornerRegion(corner, bitmap, 0, y)) {
            ::CombineRgn(region, region, part, RGN_OR);
            ::DeleteObject(part);
        }
}

void DrawSkinPiece(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, bool stretchFirstRow)
{
    if (bitmap == nullptr || width <= 0 || height <= 0)
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // The source is as wide as the target and one row high, so the row is repeated downwards
    // without sideways scaling.
    if (stretchFirstRow)
        ::StretchBlt(dc, x, y, width, height, memory, 0, 0, width, 1, SRCCOPY);
    else
        ::BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
