#pragma once
// A memory DC over a 32-bit top-down DIB section, for pixel-exact drawing tests.

#include "gdi/Surface.h"
#include "win/Gdi.h"

#include <cstdint>
#include <string>
#include <vector>

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(0, 0, 0)) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    void Fill(COLORREF color)
    {
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = vela::ui::PixelFromColorRef(color);
    }
    COLORREF At(int x, int y) const { return vela::ui::ColorRefFromPixel(bits_[y * width_ + x]); }
    void Set(int x, int y, COLORREF c) { bits_[y * width_ + x] = vela::ui::PixelFromColorRef(c); }
    // The pixels as stored (alpha in the top byte), row after row.
    std::uint32_t* Bits() { return bits_; }
    // One character per pixel through a legend of colours, '?' for anything else.
    std::string Picture(std::initializer_list<std::pair<COLORREF, char>> legend) const
    {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                char c = '?';
                for (auto& [colour, ch] : legend)
                    if (At(x, y) == colour)
                        c = ch;
                out += c;
            }
            out += '\n';
        }
        return out;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    std::uint32_t* bits_ = nullptr;
};

constexpr COLORREF kRedC = RGB(255, 0, 0);
constexpr COLORREF kBlueC = RGB(0, 0, 255);
constexpr COLORREF kWhiteC = RGB(255, 255, 255);
constexpr COLORREF kBlackC = RGB(0, 0, 0);
constexpr COLORREF kMagentaC = RGB(255, 0, 255);

// Little-endian fields of the picture files the tests build byte by byte.
inline void Put16(std::vector<std::uint8_t>& v, unsigned x)
{
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back((x >> (8 * i)) & 0xFF);
}
