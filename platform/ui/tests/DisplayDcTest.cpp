// Display DCs: each takes its picture of the screen at its first drawing or reading, so one made
// before a change and first read after it shows the change; read while the screen has not changed
// they share one picture of it, and a DC still held keeps a valid picture.

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(DisplayDc, ShowsTheScreenAsItIsAtItsFirstUseAndStaysValidWhileHeld)
{
    Reset();
    HWND w = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_VISIBLE, 40, 40, 50, 50, nullptr, nullptr,
        nullptr, nullptr);
    auto paint = [&](COLORREF colour) {
        HDC dc = GetDC(w);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r{0, 0, 50, 50};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(w, dc);
    };
    paint(RGB(200, 0, 0));
    HDC first = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC same = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(first, 60, 60), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(same, 60, 60), RGB(200, 0, 0));

    HDC later = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_GT(GetDeviceCaps(later, HORZRES), 250) << "measured before it is read";
    paint(RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(later, 60, 60), RGB(0, 0, 200)) << "made before the paint, first read after it";
    EXPECT_EQ(GetPixel(first, 60, 60), RGB(200, 0, 0)) << "the picture taken before stays as it was";
    DeleteDC(first);
    DeleteDC(same);

    MoveWindow(w, 200, 200, 50, 50, TRUE);
    HDC moved = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(moved, 210, 210), RGB(0, 0, 200));
    EXPECT_NE(GetPixel(moved, 60, 60), RGB(0, 0, 200)) << "the window is no longer there";
    DeleteDC(later);
    DeleteDC(moved);
    DestroyWindow(w);
}
