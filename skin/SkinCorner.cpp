#include "SkinCorner.h"

#include "SkinDraw.h"

#include <algorithm>

HRGN CreateCornerRegion(int corner, HBITMAP bitmap, int x, int y)
{
    SkinBitmapPixels bits;
    if (corner < 0 || corner > 3 || !bits.Read(bitmap))
        return nullptr;
    const SIZE size = bits.size;

    const int left = (corner == 1 || corner == 3) ? std::max(0, static_cast<int>(size.cx) - 10) : 0;
    const int top = (corner == 2 || corner == 3) ? std::max(0, static_cast<int>(size.cy) - 10) : 0;
    const int right = std::min(static_cast<int>(size.cx), left + 10);
    const int bottom = std::min(static_cast<int>(size.cy), top + 10);
    auto isKey = [&](int px, int py) { return bits.Is(px, py, kSkinMaskColor); };
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    for (int px = left; px < right; ++px) {
        int py = top;
        while (py < bottom) {
            while (py < bottom && isKey(px, py))
                ++py;
            const int start = py;
            while (py < bottom && !isKey(px, py))
                ++py;
            if (py > start) {
                HRGN run = ::CreateRectRgn(px + x, start + y, px + x + 1, py + y);
                ::CombineRgn(region, region, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    return region;
}
