/*
 * Shows a CStaticEx label on a real host window and judges it by the pixels on the screen. Each
 * drawing test changes the label first and then builds a ScreenPixels, whose constructor runs the
 * waiting paints, so the order of those two steps matters. The tests cover transparent text, a
 * change of colour, and pictures loaded from files in a temporary folder.
 */
#include "StaticEx.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

class StaticExTest : public ::testing::Test {
protected:
    StaticExTest() : host(300, 100)
    {
        // The negative height of 11 differs from the label's 20 pixels, so the font test can tell
        // that the label takes the face from its parent but not the size.
        parentFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Serif");
        host.SetFont(&parentFont, FALSE);
        // The label is 100 by 20 pixels; the picture sizes and sampled points below depend on
        // that.
        label.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &host, 0xFFFF);
    }
    CRect Screen() { return ScreenRect(label); }

    // Members are destroyed in reverse order, so the label goes before the font and the host
    // window it was created in.
    HostWindow host;
    CFont parentFont;
    CStaticEx label;
};

} // namespace

TEST_F(StaticExTest, TransparentTextUsesTheParentsFaceAtTheControlsHeightInGreen)
{
    label.SetText(L"Wg");
    ScreenPixels screen;
    const CRect r = Screen();
    EXPECT_GT(screen.Count(CRect(r.left, r.top, r.left + 20, r.top + 20), RGB(0, 255, 0)), 0);
    // The last pixel lies well to the right of the two letters, so it shows the host's black
    // brush.
    EXPECT_EQ(screen.At(r.right - 1, r.bottom - 1), RGB(0, 0, 0)) << "the parent's background shows through";

    LOGFONT made{}, parent{};
    ASSERT_NE(label.font.m_hObject, nullptr);
    label.font.GetLogFont(&made);
    parentFont.GetLogFont(&parent);
    EXPECT_EQ(made.lfHeight, 20);
    EXPECT_STREQ(made.lfFaceName, parent.lfFaceName);
}

TEST_F(StaticExTest, SetTextAndColorRepaintsInTheNewColour)
{
    label.SetTextAndColor(L"Alarm", RGB(255, 0, 0));
    ScreenPixels screen;
    EXPECT_GT(screen.Count(Screen(), RGB(255, 0, 0)), 0);
    // No green may remain, since that is the colour the label uses for text until it is told
    // otherwise.
    EXPECT_EQ(screen.Count(Screen(), RGB(0, 255, 0)), 0);
}

TEST_F(StaticExTest, OpaquePictureIsCopiedOrStretchedAndTextReplacesIt)
{
    SkinFolder folder;
    const std::filesystem::path exact = folder.root / "exact.bmp";
    const std::filesystem::path small = folder.root / "small.bmp";
    HBITMAP full = MakeSkinBitmap(100, 20, Coordinate);
    // Half the label's size each way, with red in columns 0 to 24 and blue from 25 on.
    HBITMAP half = MakeSkinBitmap(50, 10, [](int x, int) { return x < 25 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    ASSERT_TRUE(SaveBitmapToFile(full, exact.wstring().c_str()));
    ASSERT_TRUE(SaveBitmapToFile(half, small.wstring().c_str()));
    DeleteObject(full);
    DeleteObject(half);

    label.opaque = 1;
    label.backColor = RGB(0, 0, 80);
    ASSERT_TRUE(label.LoadImageFile(exact.wstring().c_str()));
    {
        ScreenPixels screen;
        const CRect r = Screen();
        EXPECT_EQ(screen.At(r.left + 37, r.top + 11), Coordinate(37, 11));
        EXPECT_EQ(screen.At(r.left + 99, r.top + 19), Coordinate(99, 19));
    }
    ASSERT_TRUE(label.LoadImageFile(small.wstring().c_str()));
    {
        ScreenPixels screen;
        const CRect r = Screen();
        // Doubled in width, source columns 0 to 24 cover 0 to 49, so red ends at 49 and blue
        // begins at 50.
        EXPECT_EQ(screen.At(r.left + 49, r.top + 19), RGB(255, 0, 0));
        EXPECT_EQ(screen.At(r.left + 50, r.top + 0), RGB(0, 0, 255));
    }
    label.SetText(L"x");
    ScreenPixels screen;
    // This corner was blue while the picture was shown and lies clear of the short text, so the
    // back colour proves that the picture is gone.
    EXPECT_EQ(screen.At(Screen().right - 1, Screen().top), RGB(0, 0, 80));
}

TEST_F(StaticExTest, AMissingPictureFileLeavesNoPicture)
{
    label.opaque = 1;
    label.backgroundPicture = 1;
    EXPECT_FALSE(label.LoadImageFile(L"/nonexistent/picture.bmp"));
    EXPECT_EQ(label.picture.m_hObject, nullptr);
}
