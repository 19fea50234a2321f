#pragma once
// A region handed over as a list of rectangles: ExtCreateRegion and its records. Apart from Gdi.h,
// which nearly every file includes, since few files build regions this way.

#include "win/Gdi.h"

// The header, then nCount RECTs in Buffer.
constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
struct XFORM {
    FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
};

// Rectangles given band by band (as GetRegionData lists them: by top, then left) build the region in
// one pass; any other order still gives their union, more slowly. Only a null transform, or one
// that only moves, is taken.
HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
