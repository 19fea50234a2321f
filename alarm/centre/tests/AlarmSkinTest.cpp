/*
 * Tests the geometry, the tables and the outline of the alarm window's skin. The first two tests
 * compute layout values and frame piece rectangles from plain sizes, and the third checks the
 * indexes that tie buttons to bitmaps and source rectangles. The last one installs a bitmap lookup
 * through InstallSkinServices, builds the window region from magenta-cornered pieces and probes
 * single pixels. That lookup is shared by the program, so the test resets it before deleting its
 * bitmaps.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "alarm/centre/AlarmSkin.h"
#include "skin/SkinServices.h"
#include "mfc/AfxWin.h"
#include "win/Gdi.h"

namespace {

TEST(AlarmSkin, LayoutValuesFollowTheFourToThreeVideoArea)
{
    // The values may be negative: an area smaller than 1024x768 gives -168 for 800x600 and -67 for
    // 1024x700.
    const struct {
        int w, h, a, d;
    } cases[] = {
        {1024, 768, 0, 1},
        {1280, 1024, 192, 65},
        {1920, 1080, 313, 0},
        {800, 600, -168, 1},
        {1024, 700, -67, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const AlarmLayoutValues v = ComputeAlarmLayoutValues(c.w, c.h);
        EXPECT_EQ(v.a, c.a);
        EXPECT_EQ(v.d, c.d);
    }
}

TEST(AlarmSkin, FramePiecesTileTheWindowNormalAndEnlarged)
{
    const RECT screen{0, 0, 1920, 1080};
    // Not enlarged the frame is 1024x768 whatever the frame rectangle says.
    EXPECT_EQ(CRect(AlarmFramePieceRect(0, false, screen)), CRect(0, 0, 894, 288));
    EXPECT_EQ(CRect(AlarmFramePieceRect(11, false, screen)), CRect(894, 289, 895, 698));
    EXPECT_EQ(CRect(AlarmFramePieceRect(5, false, screen)), CRect(895, 699, 1024, 768));
    EXPECT_EQ(CRect(AlarmFramePieceRect(15, false, screen)), CRect(0, 0, 0, 0));

    const RECT large{0, 0, 1280, 1024};
    // These heights are one more than the 192 and 65 that the layout test expects for 1280x1024.
    EXPECT_EQ(AlarmFramePieceRect(6, true, large).bottom - AlarmFramePieceRect(6, true, large).top, 193);
    EXPECT_EQ(AlarmFramePieceRect(8, true, large).bottom - AlarmFramePieceRect(8, true, large).top, 66);
    // Every pixel of the enlarged frame is painted (the middle band and the second strip share a
    // row).
    std::vector<int> cover(1280 * 1024, 0);
    for (int piece = 0; piece < kAlarmFramePieceCount; ++piece) {
        const RECT r = AlarmFramePieceRect(piece, true, large);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ++cover[static_cast<std::size_t>(y * 1280 + x)];
    }
    // The assertion ends the test at the first gap, so a missing piece gives one message with its
    // x and y instead of thousands.
    for (std::size_t i = 0; i < cover.size(); ++i)
        ASSERT_GE(cover[i], 1) << "pixel " << i % 1280 << "," << i / 1280;
    EXPECT_EQ(AlarmFramePieceSourceSize(13).cx, 1);
    // 409 is also the height of the middle band in the normal frame, 698 - 289.
    EXPECT_EQ(AlarmFramePieceSourceSize(4).cy, 409);
}

TEST(AlarmSkin, TablesNameTheFamiliesOfTheButtons)
{
    const SkinTable& table = AlarmSkinTable();
    // The sizes are asserted before anything else because the checks below index the tables
    // directly, up to entry 47.
    ASSERT_EQ(table.bitmapNames.size(), 79u);
    ASSERT_EQ(table.sourceRects.size(), 41u);
    ASSERT_EQ(table.entries.size(), 48u);
    EXPECT_EQ(table.entries[0].controlId, 1099u);
    EXPECT_EQ(table.entries[0].normal.bitmap, 15);
    EXPECT_EQ(table.entries[0].disabled.bitmap, 18);
    EXPECT_STREQ(table.bitmapNames[table.entries[47].hover.bitmap], L"Redio_over.bmp");
    EXPECT_STREQ(table.bitmapNames[table.entries[3].pressed.bitmap], L"alarm_topbtn_normal.bmp");
    EXPECT_STREQ(table.bitmapNames[table.entries[28].pressed.bitmap], L"Alarm_Switch_down.bmp");
    EXPECT_EQ(table.entries[26].normal.sourceRect, 33);
    for (const tagSkinButtonDesc& entry : table.entries) {
        EXPECT_LT(entry.normal.bitmap, 79);
        // A button's normal and disabled pictures share one source rectangle, so disabling it
        // cannot shift the picture.
        EXPECT_EQ(entry.normal.sourceRect, entry.disabled.sourceRect);
    }
}

// A 20x20 corner piece whose outer 3x3 corner pixels are magenta.
HBITMAP MakeCornerBitmap(int width, int height)
{
    // The bitmap is made compatible with the desktop and not with the new memory DC: a fresh
    // memory DC holds a monochrome bitmap, and a bitmap compatible with it would lose the magenta.
    HDC desktop = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(desktop, width, height);
    ::ReleaseDC(nullptr, desktop);
    HDC screen = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH grey = ::CreateSolidBrush(RGB(60, 60, 60));
    ::FillRect(screen, &all, grey);
    ::DeleteObject(grey);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    const RECT corners[4] = {{0, 0, 3, 3}, {width - 3, 0, width, 3}, {0, height - 3, 3, height},
                             {width - 3, height - 3, width, height}};
    for (const RECT& r : corners)
        ::FillRect(screen, &r, magenta);
    ::DeleteObject(magenta);
    ::SelectObject(screen, old);
    ::DeleteDC(screen);
    // The bitmap was deselected before its DC was deleted, so the caller owns it and can delete
    // it.
    return bitmap;
}

TEST(AlarmSkin, WindowOutlineCutsTheCornersFromThePieces)
{
    std::map<std::wstring, HBITMAP> bitmaps;
    bitmaps[L"alarm_left1.bmp"] = MakeCornerBitmap(894, 288);
    bitmaps[L"alarm_right1.bmp"] = MakeCornerBitmap(129, 288);
    bitmaps[L"alarm_left3.bmp"] = MakeCornerBitmap(894, 69);
    // The lookup refers to the local map and answers null for a name that is not in it, such as
    // the bottom-right piece.
    InstallSkinServices(SkinServices{[&](const CString& name) {
                                         auto found = bitmaps.find(name.GetString());
                                         return found == bitmaps.end() ? nullptr : found->second;
                                     },
                                     nullptr});
    HRGN region = BuildAlarmWindowRegion(1024, 768);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(::PtInRegion(region, 0, 0)) << "magenta corner pixel";
    EXPECT_TRUE(::PtInRegion(region, 4, 0)) << "the piece's own pixel";
    EXPECT_TRUE(::PtInRegion(region, 500, 0));
    EXPECT_TRUE(::PtInRegion(region, 0, 300));
    // Top right at W-130 + the bitmap's last ten columns (119..128).
    EXPECT_FALSE(::PtInRegion(region, 1024 - 130 + 127, 1));
    EXPECT_TRUE(::PtInRegion(region, 1024 - 130 + 122, 1));
    // Bottom left from "alarm_left3.bmp".
    EXPECT_FALSE(::PtInRegion(region, 1, 767));
    EXPECT_TRUE(::PtInRegion(region, 5, 767));
    // No bottom-right piece: that corner stays square cut (the 10x10 corner is out).
    EXPECT_FALSE(::PtInRegion(region, 1020, 765));
    ::DeleteObject(region);
    // The installed lookup still refers to bitmaps, so it is replaced before the map and its
    // handles go away.
    InstallSkinServices(SkinServices{});
    for (auto& [name, bitmap] : bitmaps)
        ::DeleteObject(bitmap);
}

}  // namespace
