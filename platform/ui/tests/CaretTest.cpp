// Carets: drawn by inverting pixels of the owner window, blinking on the virtual clock, hidden
// and shown in nested counts, out of the way while the window paints, and gone with the window.

#include "WindowTestSupport.h"

#include "user/Paint.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Files.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testsupport;
using vela::ui::Pixel;
using vela::ui::Surface;

namespace {

// Tests carets by comparing captured pixels of one small window with a computed picture. Shot
// captures the window, InvertedExactly checks that precisely the caret's rectangle is inverted
// against a caret-free picture, and Filled builds such a picture for a plain colour. The window
// paints itself from the fixture's `fill`, so a test can change the pixels under a caret. Time is
// virtual: a test advances the clock and then pumps the queue so that a due blink takes effect.
// The caret and the blink time outlast a single test unless reset, which TearDown does.
constexpr Pixel kColourBits = 0x00FFFFFF;

class CaretTest : public ::testing::Test {
protected:
    // The paint handler is installed before the window is created, so even the first paint goes
    // through it.
    void SetUp() override
    {
        Reset();
        // With a virtual clock a test can stop one millisecond short of a blink and then step onto
        // it.
        PlatformClock::SetVirtual(0, 1000);
        // The window paints itself in `fill`, so a repaint can change what lies under the caret.
        Handlers()[WM_PAINT] = [this](HWND h, WPARAM, LPARAM) {
            PAINTSTRUCT ps;
            // BeginPaint validates the update region; a handler without it would be sent WM_PAINT
            // again and again.
            HDC dc = BeginPaint(h, &ps);
            HBRUSH brush = CreateSolidBrush(fill);
            RECT r{0, 0, 40, 30};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            EndPaint(h, &ps);
            return LRESULT{0};
        };
        // A popup with no border or caption has its client area at the window's corner, so caret
        // positions can be compared with capture coordinates without an offset. Its 40 by 30 size
        // must match the rectangle painted above and the surface made by Filled.
        hwnd = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr,
            nullptr, nullptr);
        Pump();
    }

    void TearDown() override
    {
        // A caret belongs to the thread's message queue, not to the test, so one left over would
        // still be there for the next test.
        DestroyCaret();
        Reset();
        DestroyAllTopLevel();
        // Restores the 530 ms that the first test expects, since the blink time is shared by all
        // carets and not tied to this window.
        SetCaretBlinkTime(530);
        PlatformClock::SetReal();
    }

    Surface Shot() const
    {
        Surface s;
        EXPECT_TRUE(vela::ui::CaptureWindow(hwnd, s));
        return s;
    }

    // Every pixel inside rect is the inverse of `under`, every pixel outside equals it.
    static ::testing::AssertionResult InvertedExactly(const Surface& shot, const Surface& under, const RECT& rect)
    {
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) {
                // Right and bottom are exclusive: {5,4,7,14} covers columns 5 and 6 and rows 4 to
                // 13. An empty RECT{} contains no pixel, so passing it checks that the two
                // pictures are equal.
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                // Inversion flips the 24 colour bits, so white 0x00FFFFFF becomes 0 under the
                // caret. The top byte is masked off in the comparison below.
                const Pixel want = inside ? (under.At(x, y) ^ kColourBits) : under.At(x, y);
                if ((shot.At(x, y) & kColourBits) != (want & kColourBits))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                         << shot.At(x, y) << ", expected " << want;
            }
        return ::testing::AssertionSuccess();
    }

    static Surface Filled(COLORREF colour)
    {
        Surface s(40, 30);
        s.Fill(vela::ui::PixelFromColorRef(colour));
        return s;
    }

    HWND hwnd = nullptr;
    // Read when WM_PAINT runs, so a new value shows after the window has been invalidated and
    // pumped, and then just in the invalidated part.
    COLORREF fill = RGB(255, 255, 255);
};

} // namespace

TEST_F(CaretTest, ShownCaretInvertsItsRectangleAndBlinksOnTheClock)
{
    const Surface plain = Shot();
    // Confirms the starting picture first, so that later differences can be put down to the caret.
    ASSERT_TRUE(InvertedExactly(plain, Filled(fill), RECT{}));
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 2, 10));
    ASSERT_TRUE(SetCaretPos(5, 4));
    Pump();
    // A new caret is hidden until ShowCaret.
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    ASSERT_TRUE(ShowCaret(hwnd));
    // There is no pump before this capture: ShowCaret has to draw at once. Size 2 by 10 at (5,4)
    // gives {5,4,7,14}.
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{5, 4, 7, 14}));

    const UINT blink = GetCaretBlinkTime();
    EXPECT_EQ(blink, 530u);
    // At 529 ms the caret must still be on; the single millisecond added next completes the 530
    // and turns it off.
    PlatformClock::Advance(blink - 1);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{5, 4, 7, 14}));
    PlatformClock::Advance(1);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    PlatformClock::Advance(blink);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{5, 4, 7, 14}));

    // Moving shows it at once at the new place and starts the blink over.
    PlatformClock::Advance(blink);
    Pump();
    // The caret is in its off phase here, so seeing it at the new place proves that the move
    // itself turned it on.
    ASSERT_TRUE(SetCaretPos(20, 2));
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{20, 2, 22, 12}));
    POINT p{};
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 2);
    // Counted from the move, 529 ms is still within a full new period, so the caret stays on.
    PlatformClock::Advance(blink - 1);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{20, 2, 22, 12}));

    ASSERT_TRUE(DestroyCaret());
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    // The second call fails because the thread no longer has a caret.
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(CaretTest, HideAndShowNestAndOnlyTheOwnerMayAsk)
{
    const Surface plain = Shot();
    HWND other = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 1, 5));
    EXPECT_FALSE(ShowCaret(other));
    // A null window stands for whichever window of this thread owns the caret.
    ASSERT_TRUE(ShowCaret(nullptr));
    const RECT at{0, 0, 1, 5};
    EXPECT_TRUE(InvertedExactly(Shot(), plain, at));
    // A second ShowCaret does not bank a show against the next hide.
    EXPECT_TRUE(ShowCaret(hwnd));
    EXPECT_FALSE(HideCaret(other));
    ASSERT_TRUE(HideCaret(hwnd));
    // Two hides need two shows. The show that follows brings the count from 2 to 1, so the caret
    // stays invisible, and the one after the move brings it to 0. The refused hide from the other
    // window must not count, or that last show would not be enough.
    ASSERT_TRUE(HideCaret(hwnd));
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    // Hidden, it does not blink on either.
    PlatformClock::Advance(GetCaretBlinkTime() * 3);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    // It moves while hidden.
    ASSERT_TRUE(SetCaretPos(3, 3));
    ASSERT_TRUE(ShowCaret(hwnd));
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{3, 3, 4, 8}));
    // A new caret replaces the old one, which leaves no trace.
    ASSERT_TRUE(CreateCaret(other, nullptr, 1, 1));
    // The old caret's pixels are restored when it is replaced, and the new one starts hidden, so
    // the window looks untouched.
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    EXPECT_FALSE(ShowCaret(hwnd));
}

TEST_F(CaretTest, RepaintWhileShownLeavesNoTrace)
{
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 3, 6));
    ASSERT_TRUE(SetCaretPos(8, 8));
    ASSERT_TRUE(ShowCaret(hwnd));
    // The window repaints in another colour under the shown caret.
    fill = RGB(200, 30, 60);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    const Surface red = Filled(fill);
    // The caret must be the inverse of the new colour. Had the paint simply gone over the inverted
    // pixels, the caret would be missing or a later blink would leave a mark.
    EXPECT_TRUE(InvertedExactly(Shot(), red, RECT{8, 8, 11, 14}));
    // A repaint of only part of the caret.
    fill = RGB(0, 90, 0);
    // The caret covers columns 8 to 10 and this part starts at 9, so column 8 keeps the old colour
    // beneath while 9 and 10 get the new one.
    RECT part{9, 0, 40, 30};
    InvalidateRect(hwnd, &part, TRUE);
    Pump();
    Surface mixed = red;
    mixed.FillRect(part, vela::ui::PixelFromColorRef(fill));
    EXPECT_TRUE(InvertedExactly(Shot(), mixed, RECT{8, 8, 11, 14}));
    // Blinking off uncovers what lies beneath, which must be the mixed picture with no leftover
    // from either repaint.
    PlatformClock::Advance(GetCaretBlinkTime());
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), mixed, RECT{}));
}

TEST_F(CaretTest, ScrollingCarriesTheCaretWithThePixels)
{
    const Surface plain = Shot();
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 1, 4));
    ASSERT_TRUE(SetCaretPos(6, 2));
    ASSERT_TRUE(ShowCaret(hwnd));
    // Without a scroll or clip rectangle the whole client area moves down by 10, taking the caret
    // from y 2 to y 12. The strip uncovered at the top is invalidated and repainted by the pump,
    // so the one-colour background looks as before.
    ScrollWindowEx(hwnd, 0, 10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    Pump();
    POINT p{};
    GetCaretPos(&p);
    EXPECT_EQ(p.y, 12);
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{6, 12, 7, 16}));
}

TEST_F(CaretTest, GreyAndBitmapCaretsInvertByTheirPattern)
{
    const Surface plain = Shot();
    // The handle value 1 asks CreateCaret for a grey caret instead of naming a bitmap. In its 2 by
    // 2 area the pixels on one diagonal are inverted and the other two stay as they were.
    ASSERT_TRUE(CreateCaret(hwnd, reinterpret_cast<HBITMAP>(1), 2, 2));
    ASSERT_TRUE(SetCaretPos(4, 4));
    ASSERT_TRUE(ShowCaret(hwnd));
    Surface shot = Shot();
    EXPECT_EQ(shot.At(4, 4) & kColourBits, (plain.At(4, 4) ^ kColourBits) & kColourBits);
    EXPECT_EQ(shot.At(5, 4), plain.At(5, 4));
    EXPECT_EQ(shot.At(4, 5), plain.At(4, 5));
    EXPECT_EQ(shot.At(5, 5) & kColourBits, (plain.At(5, 5) ^ kColourBits) & kColourBits);

    // A bitmap gives the size (the width and height asked are ignored) and what each pixel flips.
    const std::uint32_t bits[] = {0x00FFFFFF, 0x00000000, 0x000000FF, 0x00FF0000, 0x00FFFFFF, 0x0000FF00};
    HBITMAP bitmap = CreateBitmap(2, 3, 1, 32, bits);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(CreateCaret(hwnd, bitmap, 30, 30));
    ASSERT_TRUE(SetCaretPos(10, 10));
    ASSERT_TRUE(ShowCaret(hwnd));
    shot = Shot();
    // The bits are stored row by row, two per row, so pixel (0,1) uses index 2, 0x000000FF, and
    // flips just the low byte, while the zero at index 1 leaves pixel (1,0) unchanged.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(shot.At(10 + x, 10 + y) & kColourBits, (plain.At(10 + x, 10 + y) ^ bits[y * 2 + x]) & kColourBits)
                << x << "," << y;
    // The pixels just right of and just below the 2 by 3 bitmap are untouched, so the 30 by 30
    // passed to CreateCaret had no effect.
    EXPECT_EQ(shot.At(12, 10), plain.At(12, 10));
    EXPECT_EQ(shot.At(10, 13), plain.At(10, 13));
    ASSERT_TRUE(DestroyCaret());
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    // The bitmap is deleted after the caret that uses it is gone.
    DeleteObject(bitmap);
}

TEST_F(CaretTest, BlinkTimeIsSetForEveryCaretAndInfiniteKeepsItOn)
{
    const Surface plain = Shot();
    // A blink time of zero is refused; stopping the blink is asked for with INFINITE, as below.
    EXPECT_FALSE(SetCaretBlinkTime(0));
    ASSERT_TRUE(SetCaretBlinkTime(100));
    EXPECT_EQ(GetCaretBlinkTime(), 100u);
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 1, 3));
    ASSERT_TRUE(ShowCaret(hwnd));
    // One full period of the new length turns the caret off, which sets up the case where blinking
    // stops during the off phase.
    PlatformClock::Advance(100);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
    // Off when the blink stops: it comes back on and stays.
    ASSERT_TRUE(SetCaretBlinkTime(INFINITE));
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{0, 0, 1, 3}));
    PlatformClock::Advance(10000);
    Pump();
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{0, 0, 1, 3}));
}

TEST_F(CaretTest, BlinkRunsInsideGetMessageOfTheOwnerThread)
{
    const Surface plain = Shot();
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 1, 3));
    ASSERT_TRUE(ShowCaret(hwnd));
    // GetMessage waits for the blink as for a timer; the posted message ends the wait after it.
    const UINT blink = GetCaretBlinkTime();
    // The test thread blocks in GetMessage, so another thread has to move the clock. The thread id
    // is taken in the capture, which is evaluated on the test thread; inside the body it would
    // name the helper thread.
    std::thread clock([blink, me = GetCurrentThreadId()] {
        PlatformClock::Settle();
        PlatformClock::Advance(blink);
        PlatformClock::Settle();
        PostThreadMessageW(me, WM_APP, 0, 0);
    });
    MSG msg;
    // GetMessage returns 0 for WM_QUIT and -1 on an error, so a value above 0 means that a real
    // message arrived.
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    clock.join();
    // No pump runs after GetMessage returns, so the caret can have gone off only during that wait.
    EXPECT_TRUE(InvertedExactly(Shot(), plain, RECT{}));
}

TEST_F(CaretTest, CaretGoesWithItsWindowAndStaysOnItsThread)
{
    HWND child = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, hwnd, nullptr,
        nullptr, nullptr);
    ASSERT_TRUE(CreateCaret(child, nullptr, 1, 3));
    ASSERT_TRUE(ShowCaret(child));
    DestroyWindow(child);
    // Destroying the window already took the caret with it, so there is none left to destroy or to
    // move.
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(SetCaretPos(1, 1));

    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND foreign = nullptr;
    std::thread t([&] {
        foreign = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        SetEvent(made);
        // The thread stays alive until the check is over, because a window is destroyed when the
        // thread that created it ends. DestroyWindow also has to be called on that thread.
        WaitForSingleObject(done, INFINITE);
        DestroyWindow(foreign);
    });
    // Waiting here makes sure `foreign` has been written before it is read below; the limit of 5
    // seconds keeps a failed start from hanging the test.
    ASSERT_EQ(WaitForSingleObject(made, 5000), WAIT_OBJECT_0);
    // The window is valid but belongs to another thread, so this thread may not give it a caret.
    EXPECT_FALSE(CreateCaret(foreign, nullptr, 1, 1));
    SetEvent(done);
    t.join();
    CloseHandle(made);
    CloseHandle(done);
}
