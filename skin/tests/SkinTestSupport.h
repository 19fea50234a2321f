#pragma once
// Small skin bitmaps drawn in the test and a skin bitmap map that holds them.

#include "SkinServices.h"
#include "win/Gdi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// A 32-bit top-down bitmap whose pixels come from a function of (x, y).
inline HBITMAP MakeSkinBitmap(int width, int height, const std::function<COLORREF(int, int)>& pixel)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* quads = static_cast<RGBQUAD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            quads[y * width + x] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
    return bitmap;
}

inline HBITMAP MakeSolidBitmap(int width, int height, COLORREF color)
{
    return MakeSkinBitmap(width, height, [color](int, int) { return color; });
}

// A distinct colour for every pixel of a picture up to 256 x 256, so any shift shows.
inline COLORREF Coordinate(int x, int y) { return RGB(x, y, 7); }

inline COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

inline SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info{};
    GetObject(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// The application's skin bitmap map as the skin code sees it: installed while the object lives,
// owning its bitmaps, counting lookups. Translation wraps keys in brackets so tests see it ran.
class FakeSkinMap {
public:
    FakeSkinMap()
    {
        InstallSkinServices(SkinServices{
            [this](const CString& name) -> HBITMAP {
                ++lookups[std::wstring(name.GetString())];
                auto it = bitmaps.find(std::wstring(name.GetString()));
                return it == bitmaps.end() ? nullptr : it->second;
            },
            [](const CString& key) { return CString(L"[") + key + L"]"; }});
    }
    ~FakeSkinMap()
    {
        InstallSkinServices({});
        for (auto& [name, bitmap] : bitmaps)
            DeleteObject(bitmap);
    }
    FakeSkinMap(const FakeSkinMap&) = delete;
    FakeSkinMap& operator=(const FakeSkinMap&) = delete;

    HBITMAP Add(const std::wstring& name, HBITMAP bitmap)
    {
        if (auto it = bitmaps.find(name); it != bitmaps.end())
            DeleteObject(it->second);
        bitmaps[name] = bitmap;
        return bitmap;
    }
    void Remove(const std::wstring& name)
    {
        if (auto it = bitmaps.find(name); it != bitmaps.end()) {
            DeleteObject(it->second);
            bitmaps.erase(it);
        }
    }

    std::map<std::wstring, HBITMAP> bitmaps;
    std::map<std::wstring, int> lookups;
};
