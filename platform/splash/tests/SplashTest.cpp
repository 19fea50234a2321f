/*
 * Drives the splash window through its public calls and checks return values, stored state and
 * actual pixels. The usual path sets a picture, shows the window, feeds it text and progress
 * steps, then reads colours back. Pixels are read in two ways: PixelOf makes the window paint into
 * a bitmap, while ShownPixels copies what is already on it, so comparing reads before and after a
 * forced paint exposes faulty partial repaints. The splash is reached through free functions
 * rather than an object, so the fixture closes it after each test.
 */
#include "splash/Splash.h"

#include "win/FontLibrary.h"
#include "win/Gdi.h"
#include "win/System.h"
#include "win/User.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr COLORREF kPicture = RGB(10, 90, 40);

// The caller owns the result and must delete it. The bitmap is made from the screen DC because a
// fresh memory DC holds a monochrome bitmap, and one compatible with that would lose the colour.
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
    // The bitmap has to leave this DC before it is handed out, since GDI lets a bitmap be selected
    // into only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The window's pixel at (x, y) as it would be shown.
COLORREF PixelOf(HWND hwnd, int x, int y)
{
    // The size comes from the whole window, not its client area, so x and y count from the
    // window's outer corner, as PrintWindow draws it.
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

// The window's pixels as they are shown now, read without asking the window to paint.
std::vector<COLORREF> ShownPixels(HWND hwnd)
{
    RECT rect{};
    GetClientRect(hwnd, &rect);
    HDC window = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, rect.right, rect.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, rect.right, rect.bottom, window, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    // Stored row by row: pixel (x, y) is at y * width + x, which the font test relies on when it
    // indexes the result.
    for (int y = 0; y < rect.bottom; ++y)
        for (int x = 0; x < rect.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwnd, window);
    return pixels;
}

// A global because the callback is a plain function without a context argument; the test that uses
// it sets it to zero first.
int repaints = 0;
int CountRepaint()
{
    ++repaints;
    return 0;
}

class SplashTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so a window still open does not reach the next
    // test.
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
    // WS_CAPTION covers the border and dialog frame bits, so zero means neither is set.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);

    RECT rect{}, work{};
    GetWindowRect(window, &rect);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 140);
    // Equal margins left and right mean centred: a work area from 0 to 1920 puts the window at 840
    // to 1080, leaving 840 on both sides.
    EXPECT_EQ(rect.left - work.left, work.right - rect.right);
    EXPECT_EQ(PixelOf(window, 5, 5), kPicture);

    CloseSplash();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetSplashWindow(), nullptr);
}

TEST_F(SplashTest, APictureSetOffLeavesTheBackgroundAboveAndBesideIt)
{
    HBITMAP picture = SolidBitmap(240, 140, kPicture);
    ASSERT_EQ(SetSplashLogBmp(picture, 12, 8), 0);
    DeleteObject(picture);
    ASSERT_EQ(ShowSplash(), 0);
    HWND window = GetSplashWindow();
    SetSplashText("Load Config");
    const COLORREF background = RGB(0x16, 0x1C, 0x25);
    EXPECT_EQ(PixelOf(window, 5, 60), background);
    EXPECT_EQ(PixelOf(window, 120, 3), background);
    EXPECT_EQ(PixelOf(window, 14, 10), kPicture);
    // The picture's last pixel, (251, 147). It exists only if the window grew by the offset; in a
    // 240 by 140 window GetPixel would give CLR_INVALID.
    EXPECT_EQ(PixelOf(window, 12 + 239, 8 + 139), kPicture);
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
    // Gives left = 20 and fieldY = 98. The probes at x = 22 and x = 217 lie just inside the two
    // ends of the bar.
    const int left = 240 / 12, fieldY = 140 - 35 - 7;
    EXPECT_NE(PixelOf(window, left + 2, fieldY), RGB(0x2F, 0x80, 0xED)) << "nothing done yet";

    for (int step = 0; step < 5; ++step)
        SetSplashProgress(10);
    EXPECT_EQ(GetSplashProgress(), 50);
    EXPECT_EQ(PixelOf(window, left + 2, fieldY), RGB(0x2F, 0x80, 0xED));
    EXPECT_NE(PixelOf(window, 240 - left - 3, fieldY), RGB(0x2F, 0x80, 0xED));

    // Steps add up: 50 plus eight times 10 would be 130, and the total must stop at 100.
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
    // Given again so that the bar checked below does not depend on what the refused call left
    // behind.
    ASSERT_EQ(SetSplashProgressBmp(piece, piece, piece), 0);
    DeleteObject(picture);
    DeleteObject(piece);
    ASSERT_EQ(ShowSplash(), 0);
    SetSplashProgress(100);
    EXPECT_EQ(PixelOf(GetSplashWindow(), 240 / 2, 140 - 35 - 7), RGB(200, 20, 20));
}

// Each step repaints only what it changes; what is shown must still be what a whole paint gives,
// with no trace of the longer text before it.
TEST_F(SplashTest, StepsLeaveThePictureAWholePaintWouldShow)
{
    for (const bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "bar from pieces" : "plain bar");
        HBITMAP picture = SolidBitmap(240, 140, kPicture);
        {
            // Stripes across the text band and the field, so that a stale pixel shows.
            HDC screen = GetDC(nullptr);
            HDC dc = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(dc, picture);
            HBRUSH stripe = CreateSolidBrush(RGB(220, 200, 30));
            // Stripes 3 pixels wide every 7 leave 4 of the picture's own colour between them; the
            // last starts at 238 and is clipped at the edge.
            for (int x = 0; x < 240; x += 7) {
                RECT line{x, 0, x + 3, 140};
                FillRect(dc, &line, stripe);
            }
            DeleteObject(stripe);
            SelectObject(dc, old);
            DeleteDC(dc);
            ReleaseDC(nullptr, screen);
        }
        ASSERT_EQ(SetSplashLogBmp(picture, 0, 0), 0);
        DeleteObject(picture);
        if (pieces) {
            HBITMAP piece = SolidBitmap(6, 14, RGB(200, 20, 20));
            ASSERT_EQ(SetSplashProgressBmp(piece, piece, piece), 0);
            DeleteObject(piece);
        }
        ASSERT_EQ(ShowSplash(), 0);
        HWND window = GetSplashWindow();

        SetSplashText("Reading the configuration of every device");
        SetSplashProgress(60);
        SetSplashText("Ready");
        SetSplashProgress(15);
        // Must be read before the invalidation below, because a whole paint would wipe out any
        // stale pixels.
        const std::vector<COLORREF> shown = ShownPixels(window);
        InvalidateRect(window, nullptr, FALSE);
        // UpdateWindow paints before it returns, so the next read needs no message loop.
        UpdateWindow(window);
        const std::vector<COLORREF> whole = ShownPixels(window);
        ASSERT_EQ(shown.size(), whole.size());
        int differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            differing += shown[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);

        SetSplashText("");
        const std::vector<COLORREF> cleared = ShownPixels(window);
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        EXPECT_TRUE(cleared == ShownPixels(window)) << "an emptied text leaves nothing behind";
        // TearDown runs only after both rounds, so the second needs this to start from a new
        // window.
        CloseSplash();
    }
}

// While the start still reads the fonts the splash shows at once, without its text, which would
// wait for them; the first step after they are ready shows the text of then.
TEST_F(SplashTest, TheTextWaitsForTheFontsWithoutHoldingUpThePictureOrTheBar)
{
    HBITMAP picture = SolidBitmap(240, 140, kPicture);
    ASSERT_EQ(SetSplashLogBmp(picture, 0, 0), 0);
    DeleteObject(picture);
    const int left = 240 / 12, fieldY = 140 - 35 - 7;
    // The text band, above the bar's field.
    auto textPixels = [](HWND window) {
        // Covers rows 51 to 86 and columns 20 to 219. Counting every pixel that is not kPicture
        // works only because this picture is one flat colour and the window is 240 wide.
        const std::vector<COLORREF> pixels = ShownPixels(window);
        int drawn = 0;
        for (int y = 140 - 35 - 14 - 40; y < 140 - 35 - 14 - 4; ++y)
            for (int x = 240 / 12; x < 240 - 240 / 12; ++x)
                drawn += pixels[static_cast<std::size_t>(y) * 240 + x] != kPicture ? 1 : 0;
        return drawn;
    };
    HWND window = nullptr;
    {
        // Lives until the closing brace, so the checks in this block run while loading is held and
        // the step after it does not.
        FontLibraryLoadingHeld loading;
        ASSERT_EQ(ShowSplash(), 0);
        window = GetSplashWindow();
        SetSplashText("Load Config");
        SetSplashProgress(50);
        EXPECT_EQ(textPixels(window), 0);
        EXPECT_EQ(PixelOf(window, left + 2, fieldY), RGB(0x2F, 0x80, 0xED)) << "the bar does not wait";
        EXPECT_STREQ(GetSplashText(), L"Load Config");
    }
    // A progress step, not a new text: it must also bring out the text stored earlier.
    SetSplashProgress(10);
    EXPECT_GT(textPixels(window), 0) << "the next step shows the text";
    const std::vector<COLORREF> shown = ShownPixels(window);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_TRUE(shown == ShownPixels(window)) << "as a whole paint shows it";
}

} // namespace
