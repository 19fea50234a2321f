#include "SkinDraw.h"

#include "win/RegionData.h"
#include "win/User.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Selects a bitmap into a new memory DC compatible with the given one for the scope.
class BitmapDC {
public:
    BitmapDC(HDC compatibleWith, HBITMAP bitmap) : dc_(::CreateCompatibleDC(compatibleWith))
    {
        if (dc_)
            old_ = ::SelectObject(dc_, bitmap);
    }
    ~BitmapDC()
    {
        if (!dc_)
            return;
        ::SelectObject(dc_, old_);
        ::DeleteDC(dc_);
    }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    HDC get() const { return dc_; }
    bool ok() const { return dc_ && old_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

} // namespace

SIZE GetSkinBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !::GetObject(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void CutSkinBitmapRect(const RECT& rect, CDC* dc, HBITMAP source, HBITMAP& out)
{
    out = nullptr;
    const HDC target = dc ? dc->m_hDC : nullptr;
    if (!target || !source)
        return;
    // Into colour the cut waits with its sheet until drawn: most are for windows never shown.
    if (::GetDeviceCaps(target, BITSPIXEL) == 32) {
        out = ::CopyBitmapPart(source, rect);
        return;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HBITMAP cut = ::CreateCompatibleBitmap(target, width, height);
    if (!cut)
        return;
    {
        BitmapDC to(target, cut);
        BitmapDC from(target, source);
        if (to.ok() && from.ok())
            ::BitBlt(to.get(), 0, 0, width, height, from.get(), rect.left, rect.top, SRCCOPY);
    }
    out = cut;
}

BOOL CopyBitmapRect(CBitmap* source, CBitmap* destination, int left, int top, int right, int bottom)
{
    if (!source || !source->m_hObject || !destination)
        return FALSE;
    // A skin sheet not drawn yet gives a copy that waits with it, so hidden windows cost nothing.
    HBITMAP copy = ::CopyBitmapPart(static_cast<HBITMAP>(source->m_hObject), RECT{left, top, right, bottom});
    if (!copy)
        return FALSE;
    destination->DeleteObject();
    destination->Attach(copy);
    return TRUE;
}

void MakeSkinBitmapPixels(HBITMAP bitmap)
{
    // A read of a waiting bitmap makes its pixels.
    if (bitmap != nullptr) {
        BYTE pixel[4];
        ::GetBitmapBits(bitmap, sizeof pixel, pixel);
    }
}

bool SkinBitmapPixels::Read(HBITMAP bitmap, int first, int last)
{
    size = GetSkinBitmapSize(bitmap);
    pixels.clear();
    top = std::max(first, 0);
    bottom = std::min<int>(last, size.cy);
    if (size.cx <= 0 || size.cy <= 0 || top >= bottom) {
        top = bottom = 0;
        return false;
    }
    // Bottom-up, where the first scan line asked for is counted from the bottom.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int rows = bottom - top;
    pixels.resize(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(rows));
    HDC screen = ::CreateCompatibleDC(nullptr);
    const int lines = ::GetDIBits(screen, bitmap, static_cast<UINT>(size.cy - bottom), static_cast<UINT>(rows),
                                  pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(screen);
    return lines == rows;
}

namespace {

void AppendKeyedRuns(const SkinBitmapPixels& bits, const RECT& area, COLORREF key, int dx, int dy,
                     std::vector<RECT>& runs)
{
    const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, bits.top);
    const int right = std::min<int>(area.right, bits.size.cx), bottom = std::min<int>(area.bottom, bits.bottom);
    for (int y = top; y < bottom; ++y) {
        int x = left;
        while (x < right) {
            while (x < right && bits.Is(x, y, key))
                ++x;
            if (x >= right)
                break;
            const int start = x;
            while (x < right && !bits.Is(x, y, key))
                ++x;
            runs.push_back(RECT{start + dx, y + dy, x + dx, y + dy + 1});
        }
    }
}

// The runs come by row and from the left, the order in which the region takes them in one pass.
HRGN RegionOfRuns(const std::vector<RECT>& runs)
{
    std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    const RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(runs.size()),
                               static_cast<DWORD>(runs.size() * sizeof(RECT)), RECT{}};
    std::memcpy(data.data(), &header, sizeof header);
    if (!runs.empty())
        std::memcpy(data.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
    return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

// A whole bitmap's shape is read a band of rows at a time into memory the thread keeps: the main
// window makes its windows' shapes from a dozen backgrounds as large as itself, and memory for a
// whole one cost a page fault for each of its pages at its first use.
constexpr int kShapeBandBytes = 64 * 1024;

SkinBitmapPixels& ShapePixels()
{
    thread_local SkinBitmapPixels bits;
    return bits;
}

// Null for no bitmap, an empty one or one that cannot be read.
HRGN CreateWholeKeyedRegion(HBITMAP bitmap, COLORREF key)
{
    const SIZE size = GetSkinBitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const int band = std::max(1, kShapeBandBytes / (static_cast<int>(size.cx) * static_cast<int>(sizeof(RGBQUAD))));
    SkinBitmapPixels& bits = ShapePixels();
    std::vector<RECT> runs;
    for (int top = 0; top < size.cy; top += band) {
        if (!bits.Read(bitmap, top, top + band))
            return nullptr;
        AppendKeyedRuns(bits, RECT{0, top, size.cx, bits.bottom}, key, 0, 0, runs);
    }
    return RegionOfRuns(runs);
}

}  // namespace

HRGN CreateKeyedRegion(const SkinBitmapPixels& bits, const RECT& area, COLORREF key, int dx, int dy)
{
    std::vector<RECT> runs;
    AppendKeyedRuns(bits, area, key, dx, dy, runs);
    return RegionOfRuns(runs);
}

BOOL AddBitmapRegion(HRGN region, HBITMAP bitmap, COLORREF key)
{
    if (!region)
        return FALSE;
    HRGN shape = CreateWholeKeyedRegion(bitmap, key);
    if (!shape)
        return FALSE;
    ::CombineRgn(region, region, shape, RGN_OR);
    ::DeleteObject(shape);
    return TRUE;
}

HRGN CreateBitmapRegion(HBITMAP bitmap, COLORREF key)
{
    HRGN shape = CreateWholeKeyedRegion(bitmap, key);
    return shape ? shape : ::CreateRectRgn(0, 0, 0, 0);
}

void DrawBitmapBackground(HBITMAP bitmap, const RECT& rect, CDC* dc)
{
    const HDC target = dc ? dc->m_hDC : nullptr;
    if (!bitmap || !target)
        return;
    BitmapDC from(target, bitmap);
    if (from.ok())
        ::BitBlt(target, 0, 0, rect.right - rect.left, rect.bottom - rect.top, from.get(), 0, 0, SRCCOPY);
}

HBRUSH SkinBackgroundBrush(HDC dc, HWND control, HBITMAP background, HBRUSH& cache)
{
    const HWND parent = control ? ::GetParent(control) : nullptr;
    if (!background || !dc || !parent)
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    if (!cache)
        cache = ::CreatePatternBrush(background);
    RECT box{};
    ::GetWindowRect(control, &box);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    ::SetBrushOrgEx(dc, -box.left, -box.top, nullptr);
    return cache ? cache : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void StretchBitmapToDC(HBITMAP bitmap, CDC* dc, const RECT& rect)
{
    const HDC target = dc ? dc->m_hDC : nullptr;
    if (!bitmap || !target)
        return;
    const SIZE size = GetSkinBitmapSize(bitmap);
    BitmapDC from(target, bitmap);
    if (from.ok())
        ::StretchBlt(target, 0, 0, rect.right - rect.left, rect.bottom - rect.top, from.get(), 0, 0, size.cx, size.cy,
                     SRCCOPY);
}

void DrawImageFitted(CDC* dc, HBITMAP image, const RECT& target)
{
    const HDC to = dc ? dc->m_hDC : nullptr;
    if (!image || !to)
        return;
    const SIZE size = GetSkinBitmapSize(image);
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    BitmapDC from(to, image);
    if (!from.ok())
        return;
    if (size.cx == width && size.cy == height)
        ::BitBlt(to, target.left, target.top, width, height, from.get(), 0, 0, SRCCOPY);
    else
        ::StretchBlt(to, target.left, target.top, width, height, from.get(), 0, 0, size.cx, size.cy, SRCCOPY);
}
