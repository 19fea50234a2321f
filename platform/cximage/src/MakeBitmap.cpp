/*
 * Copies a valid image's pixels into a new 32-bit DIB section and hands the bitmap to the caller,
 * who releases it with DeleteObject.
 */
#include "cximage/ximage.h"

#include "win/Gdi.h"

#include <cstring>

HBITMAP CxImage::MakeBitmap(HDC dc) const
{
    if (!IsValid())
        return nullptr;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width_);
    info.bmiHeader.biHeight = -static_cast<LONG>(height_);  // top-down, as the pixels are kept
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return nullptr;
    }
    // At four bytes a pixel, DIB rows need no padding, so one copy covers them all.
    std::memcpy(bits, pixels_.data(), pixels_.size());
    return bitmap;
}
