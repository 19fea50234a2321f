/*
 * Drives a skinned slider in a host window and checks its geometry, mouse handling, notifications
 * and painting. Make builds the window with a 20 x 20 thumb and puts the position at 50, from
 * which the expected coordinates follow. The thumb travels over the track length less its own 20
 * pixels, and positions map onto that travel. Some tests use the real pointer and pump messages
 * before checking, others send button messages straight to the window.
 */
#include "SkinDraw.h"
#include "SkinMessages.h"
#include "SkinSlider.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The colours differ for the track and the thumb states, so one pixel tells what was painted
// there.
constexpr COLORREF kTrack = RGB(10, 10, 10);
constexpr COLORREF kThumb = RGB(200, 200, 0);
constexpr COLORREF kThumbPressed = RGB(0, 200, 200);
constexpr COLORREF kThumbHover = RGB(200, 0, 200 - 1);
constexpr UINT kSliderId = 77;

class SkinSliderTest : public ::testing::Test {
protected:
    SkinSliderTest() : host(300, 100) {}

    // A 20 x 20 thumb whose first two columns are magenta (cut away), on a track of the size.
    void Make(int width, int height, int style = CSkinSlider::kShowThumb | CSkinSlider::kJumpToClick)
    {
        auto thumb = [](COLORREF c) {
            return MakeSkinBitmap(20, 20, [c](int x, int) { return x < 2 ? kSkinMaskColor : c; });
        };
        // These locals delete their bitmaps when Make returns, so the slider can paint later only
        // from what SetBitmaps kept.
        CBitmap n, p, h, d, track;
        n.Attach(thumb(kThumb));
        p.Attach(thumb(kThumbPressed));
        h.Attach(thumb(kThumbHover));
        d.Attach(thumb(RGB(50, 50, 50)));
        track.Attach(MakeSolidBitmap(width, height, kTrack));
        slider.SetBitmaps(&n, &p, &h, &d, &track);
        slider.style = style;
        ASSERT_TRUE(slider.CreateSlider(CRect(10, 10, 10 + width, 10 + height), &host, kSliderId));
        // Written straight to the field, without SetPos, so the repaint has to be asked for.
        slider.position = 50;
        slider.Invalidate();
    }
    POINT At(int x, int y) { return host.Screen(slider, x, y); }

    vela::automation::Session ui;
    HostWindow host;
    CSkinSlider slider;
};

} // namespace

TEST_F(SkinSliderTest, ThumbIsPlacedByPositionAndClippedToItsShape)
{
    Make(200, 20);
    // The travel is 200 - 20 = 180 pixels, and 50 of 100 gives x = 90. Columns 90 and 91 are cut
    // away, so the visible thumb runs from 92 to 109.
    EXPECT_EQ(slider.ThumbCorner(), CPoint(90, 0));
    ScreenPixels screen;
    EXPECT_EQ(screen.At(At(89, 10)), kTrack);
    EXPECT_EQ(screen.At(At(91, 10)), kTrack) << "magenta columns of the thumb are cut away";
    EXPECT_EQ(screen.At(At(92, 10)), kThumb);
    EXPECT_EQ(screen.At(At(109, 10)), kThumb);
    EXPECT_EQ(screen.At(At(110, 10)), kTrack);
}

TEST_F(SkinSliderTest, TrackClicksJumpOrStepByThePage)
{
    struct Case {
        int style;
        // A jump takes the click's x over the travel: 150 * 100 / 180 is 83.3, giving 83. Without
        // it, the position goes from 50 one step towards the click.
        int expected;
    } cases[] = {
        {CSkinSlider::kShowThumb | CSkinSlider::kJumpToClick, 83},
        {CSkinSlider::kShowThumb, 51},
    };
    for (const Case& c : cases) {
        // The slider object is reused, so its window must go before Make creates another. On the
        // first pass there is none, and the call just returns FALSE.
        slider.DestroyWindow();
        Make(200, 20, c.style);
        ui.Click(At(150, 10));
        ui.Pump();
        EXPECT_EQ(slider.position, c.expected) << "style " << c.style;
    }
}

TEST_F(SkinSliderTest, DraggingTheThumbClampsAtTheEndsAndReleaseNotifiesOnce)
{
    Make(200, 20);
    // The thumb is grabbed at its middle and pulled past the end, so the position stops at 100.
    ui.Drag(At(100, 10), At(290, 10));
    ui.Pump();
    EXPECT_EQ(slider.position, 100);
    // One message for the whole drag, not one for each move; it carries the slider's address and
    // the final position.
    ASSERT_EQ(host.sliderMoves.size(), 1u);
    EXPECT_EQ(host.sliderMoves[0].first, reinterpret_cast<WPARAM>(&slider));
    EXPECT_EQ(host.sliderMoves[0].second, 100);

    ui.MoveTo(At(100, 80));
    ui.Pump();
    ASSERT_EQ(host.sliderMoves.size(), 2u);
    // Moving the pointer away sends a second message, with the same position and a flag bit added
    // that tells it from a release.
    EXPECT_EQ(host.sliderMoves[1].second, 100 | kSliderMovedByLeave);

    // At position 100 the thumb starts at x = 180, and its first two columns do not grab, so the
    // drag begins at 185.
    ui.Drag(At(180 + 5, 10), At(-50, 10));
    ui.Pump();
    EXPECT_EQ(slider.position, 0);
}

TEST_F(SkinSliderTest, SetPosIgnoresValuesOutOfRangeAndDrags)
{
    Make(200, 20);
    // A value above the maximum is dropped, not clamped to 100.
    slider.SetPos(150);
    EXPECT_EQ(slider.position, 50);
    slider.SetPos(20);
    EXPECT_EQ(slider.position, 20);

    ui.MoveTo(At(slider.ThumbCorner().x + 10, 10));
    ui.Pump();
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.ThumbCorner().x + 10, 10));
    ASSERT_EQ(GetCapture(), slider.m_hWnd);
    // While the slider holds the mouse capture the user's drag wins, and a position set by the
    // program is ignored.
    slider.SetPos(70);
    EXPECT_EQ(slider.position, 20);
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(slider.ThumbCorner().x + 10, 10));
}

TEST_F(SkinSliderTest, OnlyTheThumbsOwnPixelsGrabIt)
{
    Make(200, 20);
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(91, 10));
    EXPECT_NE(GetCapture(), slider.m_hWnd) << "a cut-away column is track";
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(91, 10));
    // A press on the track can move the thumb, so the position is restored to make x = 95 a solid
    // thumb pixel again.
    slider.position = 50;
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(95, 10));
    EXPECT_EQ(GetCapture(), slider.m_hWnd);
    EXPECT_EQ(slider.thumbState, CSkinSlider::kPressed);
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(95, 10));
    EXPECT_NE(GetCapture(), slider.m_hWnd);
}

TEST_F(SkinSliderTest, VerticalSliderKeepsTheMinimumAtTheBottom)
{
    Make(20, 120, CSkinSlider::kShowThumb | CSkinSlider::kVertical);
    slider.position = 0;
    // The travel is 120 - 20 = 100 pixels and runs upwards, so the corner's y is 100 less the
    // position.
    EXPECT_EQ(slider.ThumbCorner(), CPoint(0, 100));
    slider.position = 100;
    EXPECT_EQ(slider.ThumbCorner(), CPoint(0, 0));
    EXPECT_EQ(slider.PositionFromCorner(CPoint(0, 50)), 50);
    EXPECT_EQ(slider.PositionFromCorner(CPoint(0, 100)), 0);

    // With an empty range there is nothing to divide by, yet both conversions must still give an
    // answer, here zero.
    slider.maximum = slider.minimum;
    EXPECT_EQ(slider.ThumbCorner(), CPoint(0, 0));
    EXPECT_EQ(slider.PositionFromCorner(CPoint(0, 40)), 0);
}

TEST_F(SkinSliderTest, HoverOverTheThumbAndFillBarAreDrawn)
{
    Make(200, 20);
    slider.fillLength = 30;
    ui.MoveTo(At(100, 10));
    ui.Pump();
    ScreenPixels screen;
    EXPECT_EQ(screen.At(At(100, 10)), kThumbHover);
    // The fill covers x up to 29 for a length of 30, and y = 10 is its last row; the pixels just
    // beyond show the track.
    EXPECT_EQ(screen.At(At(29, 5)), RGB(240, 130, 0));
    EXPECT_EQ(screen.At(At(29, 10)), RGB(240, 130, 0));
    EXPECT_EQ(screen.At(At(29, 11)), kTrack);
    EXPECT_EQ(screen.At(At(30, 5)), kTrack);
}
