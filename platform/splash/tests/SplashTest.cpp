#include "splash/Splash.h"

#include "win/Gdi.h"
#include "win/System.h"
#include "win/User.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kPicture = RGB(10, 90, 40);

HBITMAP SolidBitmap(int width, int height, COLORREF color)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The window's pixel at (x, y) as it would be shown.
COLORREF PixelOf(HWND hwnd, int x, int y)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(hwnd, dc, 0);
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixel;
}

int repaints = 0;
int CountRepaint()
{
    ++repaints;
    return 0;
}

class SplashTest : public ::testing::Test {
protected:
    void TearDown() override { CloseSplash(); }
};

TEST_F(SplashTest, RefusesMissingPictureAndShowsNothingWithoutOne)
{
    EXPECT_EQ(SetSplashLogBmp(nullptr, 0, 0), -1);
    EXPECT_EQ(ShowSplash(), -1);
    EXPECT_EQ(GetSplashWindow(), nullptr);
}

TEST_F(SplashTest, ShowsCaptionlessPictureCentredOnTheWorkArea)
{
    HBITMAP picture = SolidBitmap(240, 140, kPicture);
    ASSERT_EQ(SetSplashLogBmp(picture, 0, 0), 0);
    DeleteObject(picture);  // the splash keeps its own copy
    ASSERT_EQ(ShowSplash(), 0);
    HWND window = GetSplashWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);

    RECT rect{}, work{};
    GetWindowRect(window, &rect);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 140);
    EXPECT_EQ(rect.left - work.left, work.right - rect.right);
    EXPECT_EQ(PixelOf(window, 5, 5), kPicture);

    CloseSplash();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetSplashWindow(), nullptr);
}

TEST_F(SplashTest, StepsAdvanceTheBarUpToFullAndShowTheirText)
{
    HBITMAP picture = SolidBitmap(240, 140, kPicture);
    ASSERT_EQ(SetSplashLogBmp(picture, 0, 0), 0);
    DeleteObject(picture);
    repaints = 0;
    RegisterMessageCallback(&CountRepaint);
    ASSERT_EQ(ShowSplash(), 0);
    HWND window = GetSplashWindow();

    SetSplashText("Load Config");
    EXPECT_STREQ(GetSplashText(), L"Load Config");
    const int left = 240 / 12, fieldY = 140 - 35 - 7;
    EXPECT_NE(PixelOf(window, left + 2, fieldY), RGB(0x2F, 0x80, 0xED)) << "nothing done yet";

    for (int step = 0; step < 5; ++step)
        SetSplashProgress(10);
    EXPECT_EQ(GetSplashProgress(), 50);
    EXPECT_EQ(PixelOf(window, left + 2, fieldY), RGB(0x2F, 0x80, 0xED));
    EXPECT_NE(PixelOf(window, 240 - left - 3, fieldY), RGB(0x2F, 0x80, 0xED));

    for (int step = 0; step < 8; ++step)
        SetSplashProgress(10);
    EXPECT_EQ(GetSplashProgress(), 100);
    EXPECT_EQ(PixelOf(window, 240 - left - 3, fieldY), RGB(0x2F, 0x80, 0xED));
    EXPECT_GT(repaints, 0);
    RegisterMessageCallback(nullptr);
}

TEST_F(SplashTest, DrawsTheBarFromItsPiecesWhenGiven)
{
    HBITMAP picture = SolidBitmap(240, 140, kPicture);
    HBITMAP piece = SolidBitmap(6, 14, RGB(200, 20, 20));
    ASSERT_EQ(SetSplashLogBmp(picture, 0, 0), 0);
    ASSERT_EQ(SetSplashProgressBmp(piece, piece, piece), 0);
    EXPECT_EQ(SetSplashProgressBmp(piece, nullptr, piece), -1) << "an incomplete set is refused";
    ASSERT_EQ(SetSplashProgressBmp(piece, piece, piece), 0);
    DeleteObject(picture);
    DeleteObject(piece);
    ASSERT_EQ(ShowSplash(), 0);
    SetSplashProgress(100);
    EXPECT_EQ(PixelOf(GetSplashWindow(), 240 / 2, 140 - 35 - 7), RGB(200, 20, 20));
}

} // namespace
