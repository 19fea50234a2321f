#pragma once
// Rounded window corners taken from a skin bitmap: the windows without a system frame cut each
// corner of their outline to the non-magenta pixels of the matching corner of a frame bitmap.

#include "win/Types.h"

// The region of the pixels that are not RGB(255,0,255) in the 10x10 corner (0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right) of the bitmap, at their bitmap coordinates moved by
// (x, y). Null when the bitmap cannot be read or the corner is outside 0..3; the caller owns the
// region.
HRGN CreateCornerRegion(int corner, HBITMAP bitmap, int x, int y);

// Adds the rectangle to the region.
void AddRectToRegion(HRGN region, int left, int top, int right, int bottom);
// Adds corners first and first + 1 of the bitmap (see CreateCornerRegion), moved down by y; a missing
// bitmap adds nothing, which leaves those corners cut.
void AddCornerPairToRegion(HRGN region, HBITMAP bitmap, int first, int y);
// Copies the bitmap's top-left part to (x, y), or stretches its first row over the height.
void DrawSkinPiece(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, bool stretchFirstRow);
