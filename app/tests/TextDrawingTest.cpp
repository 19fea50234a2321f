/*
 * Checks the two text drawing functions by painting into an in-memory picture and reading its
 * pixels back. Each test makes a Surface in one fill colour, draws through its device context,
 * then counts pixels that changed or kept the fill. The device context's colours and background
 * mode are read as well, because the number drawing leaves its own behind while the cell drawing
 * puts the caller's back.
 */
#include "TextDrawing.h"

#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 64x24 32-bit surface filled with one colour, selected into a memory context.
class Surface {
public:
    explicit Surface(COLORREF fill)
    {
        BITMAPINFO info;
        std::memset(&info, 0, sizeof(info));
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the bitmap top-down, so row 0 is the top one. At and Count
        // depend on that for their y values.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        // The bitmap holds red in the high colour byte, while a COLORREF holds it in the low one.
        // RGB(0, 0, 128) is therefore stored as 0x00000080, and At turns it back.
        for (int i = 0; i < kWidth * kHeight; ++i)
            bits[i] = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    }
    ~Surface()
    {
        // A bitmap can't be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const
    {
        const std::uint32_t p = bits[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF color, int top = 0, int bottom = kHeight) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += At(x, y) == color ? 1 : 0;
        return count;
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 24;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
};

} // namespace

TEST(TextDrawing, NumberIsWhiteOnTransparentAndTheContextKeepsBoth)
{
    Surface surface(RGB(0, 0, 128));
    DrawNumberText(surface.dc, 47, 2, 2);
    EXPECT_GT(surface.Count(RGB(255, 255, 255)), 0);
    // More than 768 of the 1536 pixels must keep the fill.
    EXPECT_GT(surface.Count(RGB(0, 0, 128)), Surface::kWidth * Surface::kHeight / 2);  // no opaque box
    EXPECT_EQ(GetTextColor(surface.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(surface.dc), TRANSPARENT);
}

TEST(TextDrawing, CellTextStaysInsideTheShrunkRectangleAndRestoresColours)
{
    Surface surface(RGB(0, 0, 0));
    SetTextColor(surface.dc, RGB(1, 2, 3));
    SetBkColor(surface.dc, RGB(4, 5, 6));
    const RECT cell = {0, 0, Surface::kWidth, Surface::kHeight};
    DrawCellText(RGB(255, 255, 0), surface.dc, L"Cam 12", cell, RGB(0, 128, 0), true);
    EXPECT_GT(surface.Count(RGB(255, 255, 0)) + surface.Count(RGB(0, 128, 0)), 0);
    // Nothing in the 3-pixel bands above and below, nor in the outer columns.
    EXPECT_EQ(surface.Count(RGB(0, 0, 0), 0, 3), Surface::kWidth * 3);
    EXPECT_EQ(surface.Count(RGB(0, 0, 0), Surface::kHeight - 3, Surface::kHeight), Surface::kWidth * 3);
    for (int y = 0; y < Surface::kHeight; ++y) {
        EXPECT_EQ(surface.At(0, y), RGB(0, 0, 0));
        EXPECT_EQ(surface.At(Surface::kWidth - 1, y), RGB(0, 0, 0));
    }
    EXPECT_EQ(GetTextColor(surface.dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(surface.dc), RGB(4, 5, 6));
}
