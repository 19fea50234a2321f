#pragma once
// Rounded window corners taken from a skin bitmap: the windows without a system frame cut each
// corner of their outline to the non-magenta pixels of the matching corner of a frame bitmap.

#include "win/Types.h"

// The region of the pixels that are not RGB(255,0,255) in the 10x10 corner (0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right) of the bitmap, at their bitmap coordinates moved by
// (x, y). Each column's runs become 1-pixel-wide rectangles. Null when the bitmap cannot be read
// or the corner is outside 0..3; the caller owns the region.
HRGN CreateCornerRegion(int corner, HBITMAP bitmap, int x, int y);
