#pragma once
// Small drawing helpers shared by the skinned windows: cutting a rectangle out of a skin bitmap,
// painting a bitmap into a DC and shaping a window from a bitmap's non-key pixels. Skin bitmaps
// are borrowed; only what these helpers create belongs to the caller.

#include "mfc/GdiObjects.h"

#include <climits>
#include <vector>

// The key colour that marks the pixels cut away from window regions and slider thumbs.
constexpr COLORREF kSkinMaskColor = RGB(255, 0, 255);
// White, the skinned windows' text on dark faces and their menus' background.
constexpr COLORREF kSkinWhite = RGB(255, 255, 255);

// A new bitmap compatible with the DC holding the source's pixels of the rectangle. Nothing is
// created (out stays null) without a DC or a source.
void CutSkinBitmapRect(const RECT& rect, CDC* dc, HBITMAP source, HBITMAP& out);

// Gives the destination (expected to hold no bitmap) a new bitmap compatible with the screen,
// holding the source's pixels of the rectangle. FALSE, with the destination untouched, when the
// source has no bitmap or the destination or the desktop window is missing.
BOOL CopyBitmapRect(CBitmap* source, CBitmap* destination, int left, int top, int right, int bottom);

// Adds to the region every pixel of the bitmap that differs from the key colour. The region is left
// as it was when the bitmap cannot be read.
BOOL AddBitmapRegion(HRGN region, HBITMAP bitmap, COLORREF key);

// A new region of the bitmap's pixels that differ from the key colour; the caller owns it.
HRGN CreateBitmapRegion(HBITMAP bitmap, COLORREF key);

// Copies the bitmap unscaled from its (0,0) to (0,0) of the DC, with the rectangle's size.
void DrawBitmapBackground(HBITMAP bitmap, const RECT& rect, CDC* dc);

// The brush a control paints its background with to show the part of its parent's background
// bitmap (copied unscaled to the parent's (0,0)) that lies beneath it: the DC's brush origin is
// moved to match. A hollow brush would leave what the screen held there, since the parent clips
// its children. The pattern brush is made once into cache, which the caller deletes; without a
// bitmap the hollow brush is returned.
HBRUSH SkinBackgroundBrush(HDC dc, HWND control, HBITMAP background, HBRUSH& cache);

// Stretches the whole bitmap onto (0,0)-(width,height) of the rectangle.
void StretchBitmapToDC(HBITMAP bitmap, CDC* dc, const RECT& rect);

// Draws the whole image over the target rectangle: copied when the sizes match, else stretched.
void DrawImageFitted(CDC* dc, HBITMAP image, const RECT& target);

// Deletes the object the variable holds and clears the variable; 0 when it held none.
template <class Handle>
BOOL DeleteGdiObjectAndClear(Handle& handle)
{
    if (!handle)
        return FALSE;
    const BOOL deleted = ::DeleteObject(handle);
    handle = nullptr;
    return deleted;
}

// Width and height of a bitmap; (0,0) for none.
SIZE GetSkinBitmapSize(HBITMAP bitmap);

// Makes the pixels of a bitmap that waits for its first use now, on the calling thread, so that a
// window drawing it later finds them made; nothing for one that has them, or none.
void MakeSkinBitmapPixels(HBITMAP bitmap);

// Rows of a bitmap read once, 32-bit, for the walks that look for the key colour: a GetPixel per
// pixel would be far slower.
struct SkinBitmapPixels {
    SIZE size{0, 0};  // the whole bitmap's
    int top = 0;      // the rows held: [top, bottom)
    int bottom = 0;
    std::vector<RGBQUAD> pixels;  // bottom-up, as the bitmap gives them
    // The rows [first, last) of the bitmap, every row when not given. False for no bitmap, an empty
    // one, no row of it asked for or one that cannot be read.
    bool Read(HBITMAP bitmap, int first = 0, int last = INT_MAX);
    bool Is(int x, int y, COLORREF colour) const
    {
        const RGBQUAD& p = pixels[static_cast<std::size_t>(bottom - 1 - y) * static_cast<std::size_t>(size.cx) +
                                  static_cast<std::size_t>(x)];
        return RGB(p.rgbRed, p.rgbGreen, p.rgbBlue) == colour;
    }
};

// A new region of the pixels of the area (within the bitmap) that differ from the key, moved by
// (dx, dy); the caller owns it. Built a row at a time, runs of a row side by side, so that it costs
// one pass over the pixels however ragged the shape. Only the rows bits holds are looked at.
HRGN CreateKeyedRegion(const SkinBitmapPixels& bits, const RECT& area, COLORREF key, int dx = 0, int dy = 0);
