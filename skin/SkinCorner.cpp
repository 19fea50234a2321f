#include "SkinCorner.h"

#include "SkinDraw.h"

#include <algorithm>
#include <vector>

HRGN CreateCornerRegion(int corner, HBITMAP bitmap, int x, int y)
{
    const SIZE size = GetSkinBitmapSize(bitmap);
    if (corner < 0 || corner > 3 || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
    HDC screen = ::CreateCompatibleDC(nullptr);
    const int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(screen);
    if (lines != size.cy)
        return nullptr;

    const int left = (corner == 1 || corner == 3) ? std::max(0, static_cast<int>(size.cx) - 10) : 0;
    const int top = (corner == 2 || corner == 3) ? std::max(0, static_cast<int>(size.cy) - 10) : 0;
    const int right = std::min(static_cast<int>(size.cx), left + 10);
    const int bottom = std::min(static_cast<int>(size.cy), top + 10);
    auto isKey = [&](int px, int py) {
        const RGBQUAD& p = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(size.cx) +
                                  static_cast<std::size_t>(px)];
        return RGB(p.rgbRed, p.rgbGreen, p.rgbBlue) == kSkinMaskColor;
    };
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
