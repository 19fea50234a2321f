/*
 * Checks the colours, part bitmaps and part brushes that CScrollSkin hands out by number.
 * FakeSkinMap stands in for the loaded skin, so a test decides which images exist by adding them
 * under their file names between lookups.
 */
#include "ScrollSkin.h"
#include "SkinTestSupport.h"

#include <gtest/gtest.h>

TEST(ScrollSkin, ColourFiftyIsOneAndTheOthersAreSystemColours)
{
    CScrollSkin skin;
    EXPECT_EQ(skin.GetColor(50), 1u);
    EXPECT_EQ(skin.GetColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(skin.GetColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(skin.Reserved(7), 0);
}

TEST(ScrollSkin, PartBitmapFallsBackToTheDefaultImage)
{
    FakeSkinMap map;
    CScrollSkin skin;
    EXPECT_EQ(skin.GetBitmap(111), nullptr) << "neither the part nor the default";

    HBITMAP fallback = map.Add(L"DEFAULT.bmp", MakeSolidBitmap(2, 2, 0));
    EXPECT_EQ(skin.GetBitmap(111), fallback);
    // 110 and 147 lie just outside the named parts, whose ends are 111 and 146, and get the
    // default image too.
    EXPECT_EQ(skin.GetBitmap(110), fallback);
    EXPECT_EQ(skin.GetBitmap(147), fallback);

    HBITMAP top = map.Add(L"V_BG_TOP.bmp", MakeSolidBitmap(2, 2, 0));
    HBITMAP last = map.Add(L"H_TM_RIGHT_DOWN.bmp", MakeSolidBitmap(2, 2, 0));
    // The fallback given before is not remembered: a part image added later wins.
    EXPECT_EQ(skin.GetBitmap(111), top);
    EXPECT_EQ(skin.GetBitmap(146), last);
    EXPECT_STREQ(ScrollSkinPartName(129), L"H_BG_LEFT.bmp");
    EXPECT_STREQ(ScrollSkinPartName(128), L"V_TM_BOTTOM_DOWN.bmp");
}

TEST(ScrollSkin, PartBrushIsMadeOnceAndPaintsWithThePartBitmap)
{
    FakeSkinMap map;
    CScrollSkin skin;
    EXPECT_EQ(skin.GetBrush(120), nullptr) << "no bitmap, no brush";

    map.Add(L"V_TM_TOP_NORMAL.bmp", MakeSolidBitmap(2, 2, RGB(10, 20, 30)));
    // The null answer above isn't kept, so this lookup makes the brush now that the bitmap exists.
    HBRUSH brush = skin.GetBrush(120);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(skin.GetBrush(120), brush);

    // The brush keeps its pattern after the map replaces the bitmap.
    map.Add(L"V_TM_TOP_NORMAL.bmp", MakeSolidBitmap(2, 2, RGB(99, 99, 99)));
    EXPECT_EQ(skin.GetBrush(120), brush);
    HBITMAP target = MakeSolidBitmap(4, 4, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 4, 4};
    FillRect(dc, &all, brush);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(10, 20, 30));
    // GDI doesn't delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
}
