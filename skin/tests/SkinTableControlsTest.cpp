/*
 * Checks the functions that create skinned buttons, combos and sliders from numbered table
 * entries. The fixture offers pictures by file name through its map; a test adds those it needs,
 * creates a control by entry number, and compares its id, place and pixels with the entry. Most
 * pictures are coloured by coordinate, so a pixel on the control tells which part of the bitmap
 * was cut out.
 */
#include "SkinButton.h"
#include "SkinCbx.h"
#include "SkinSlider.h"
#include "SkinTableControls.h"
#include "SkinTables.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SkinTableControlsTest : public ::testing::Test {
protected:
    // Playback bitmaps outlive a single call, so they are forgotten before and after each test;
    // otherwise one test could get pictures from another's map. The destructor's body runs while
    // the map still exists.
    SkinTableControlsTest() : host(1100, 700), dc(&host) { ForgetPlaybackSkinBitmaps(); }
    ~SkinTableControlsTest() override { ForgetPlaybackSkinBitmaps(); }

    CRect Place(CWnd& control)
    {
        // Window rectangles are in screen coordinates, while the expected places are relative to
        // the host's client area.
        CRect r;
        control.GetWindowRect(&r);
        host.ScreenToClient(&r);
        return r;
    }

    FakeSkinMap map;
    // Must stay before dc, which is built from this window and has to be released before it is
    // destroyed.
    HostWindow host;
    CClientDC dc;
};

} // namespace

TEST_F(SkinTableControlsTest, PlaybackButtonTakesItsEntrysPlaceIdAndImages)
{
    map.Add(L"blackplay_play_up.bmp", MakeSkinBitmap(260, 30, Coordinate));
    map.Add(L"blackplay_play_down.bmp", MakeSolidBitmap(260, 30, RGB(0, 99, 0)));
    CxSkinButton button;
    CreatePlaybackSkinButton(&button, 6, &host, &dc, L"Go", RGB(1, 2, 3));
    ASSERT_TRUE(IsWindow(button));
    EXPECT_EQ(button.GetDlgCtrlID(), 1036);
    // The place is 24x22, so the pixel (23, 21) checked below is the last one of the button.
    EXPECT_EQ(Place(button), CRect(303, 588, 327, 610));
    EXPECT_EQ(button.textColor, RGB(1, 2, 3));
    ScreenPixels screen;
    const CPoint o = ScreenRect(button).TopLeft();
    EXPECT_EQ(screen.At(o.x, o.y), Coordinate(0, 0));
    EXPECT_EQ(screen.At(o.x + 23, o.y + 21), Coordinate(23, 21));

    CxSkinButton none;
    // An entry number that yields no button leaves the object without a window.
    CreatePlaybackSkinButton(&none, 41, &host, &dc);
    EXPECT_EQ(none.m_hWnd, nullptr);
    // Nothing to compare here: the call only has to return when given no button.
    CreatePlaybackSkinButton(nullptr, 6, &host, &dc);
}

TEST_F(SkinTableControlsTest, WithoutADCOrBitmapsTheButtonIsCreatedWithoutImages)
{
    CxSkinButton button;
    // Neither a DC nor a picture is there, but the window and its id must not depend on them; the
    // face then shows the system button colour.
    CreateTvWallSkinButton(8, &host, nullptr, &button);
    ASSERT_TRUE(IsWindow(button));
    EXPECT_EQ(button.GetDlgCtrlID(), 6017);
    ScreenPixels screen;
    EXPECT_EQ(screen.At(ScreenRect(button).CenterPoint()), GetSysColor(COLOR_BTNFACE));
}

TEST_F(SkinTableControlsTest, TvWallPageButtonsCutFourRectanglesOfOneBitmap)
{
    map.Add(L"tvwallpage.bmp", MakeSkinBitmap(80, 30, Coordinate));
    CxSkinButton button;
    CreateTvWallSkinButton(9, &host, &dc, &button);
    vela::automation::Session ui;
    // Each state gets its own ScreenPixels, taken after the change, as the colours at the same
    // corner are compared over time.
    ScreenPixels normal;
    EXPECT_EQ(normal.At(ScreenRect(button).TopLeft()), Coordinate(0, 0));
    ui.MoveTo(ScreenRect(button).CenterPoint());
    ui.Pump();
    ScreenPixels hover;
    // The hover picture is cut from x = 54 of the same bitmap, so the corner shows that
    // coordinate.
    EXPECT_EQ(hover.At(ScreenRect(button).TopLeft()), Coordinate(54, 0));
    button.EnableWindow(FALSE);
    ScreenPixels disabled;
    EXPECT_EQ(disabled.At(ScreenRect(button).TopLeft()), Coordinate(0, 0)) << "rectangle 11 is 0,0,22,24";
}

TEST_F(SkinTableControlsTest, SplitButtonsAreCreatedWithoutAPlace)
{
    map.Add(L"TvWall_Wnd_normal.bmp", MakeSkinBitmap(50, 190, Coordinate));
    CxSkinButton button;
    CreateSplitSkinButton(5, &host, &dc, &button, L"");
    ASSERT_TRUE(IsWindow(button));
    EXPECT_EQ(button.GetDlgCtrlID(), 4749);
    // The button starts with no size and shows nothing until its owner moves it, so the test gives
    // it 31x27 before looking at pixels.
    EXPECT_EQ(Place(button).Size(), CSize(0, 0));
    button.MoveWindow(0, 0, 31, 27);
    ScreenPixels screen;
    // The normal picture is cut from (9, 154), and the 50x190 bitmap is large enough for 31x27
    // from there.
    EXPECT_EQ(screen.At(ScreenRect(button).TopLeft()), Coordinate(9, 154));

    CxSkinButton none;
    CreateSplitSkinButton(6, &host, &dc, &none);
    EXPECT_EQ(none.m_hWnd, nullptr);
}

TEST_F(SkinTableControlsTest, PlaybackComboAndSliderTakeTheirEntries)
{
    map.Add(L"videoimp_combo_normal.bmp", MakeSolidBitmap(140, 20, RGB(0, 0, 99)));
    map.Add(L"Pb_Slice.bmp", MakeSkinBitmap(250, 23, Coordinate));
    map.Add(L"Pb_SlicePos_normal.bmp", MakeSolidBitmap(11, 9, RGB(5, 5, 5)));
    CSkinCbx combo;
    CreatePlaybackSkinCombo(24, &combo, &dc, &host);
    ASSERT_TRUE(IsWindow(combo));
    EXPECT_EQ(combo.GetDlgCtrlID(), 1013);
    // Only the corner is compared, since a drop-down combo sets the height of its closed box
    // itself.
    EXPECT_EQ(Place(combo).TopLeft(), CPoint(106, 453));
    EXPECT_EQ(PixelOf(combo.images[CSkinCbx::kNormal], 0, 0), RGB(0, 0, 99));
    // The map holds just the normal picture; a state without one keeps an empty slot and does not
    // stop the combo from being created.
    EXPECT_EQ(combo.images[CSkinCbx::kPressed].m_hObject, nullptr);

    CSkinSlider slider;
    CreatePlaybackSkinSlider(&slider, &dc, &host);
    ASSERT_TRUE(IsWindow(slider));
    EXPECT_EQ(slider.GetDlgCtrlID(), 5066);
    EXPECT_EQ(Place(slider), CRect(27, 392, 276, 415));
    // The place is 276 - 27 = 249 wide and 23 high, so (248, 22) is its last pixel and shows that
    // the track was cut from the bitmap's origin.
    EXPECT_EQ(PixelOf(slider.trackImage, 248, 22), Coordinate(248, 22));
    EXPECT_EQ(PixelOf(slider.thumbImages[CSkinSlider::kNormal], 10, 8), RGB(5, 5, 5));
    EXPECT_EQ(slider.thumbImages[CSkinSlider::kDisabled].m_hObject, nullptr);
}
