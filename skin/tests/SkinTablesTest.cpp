/*
 * Checks the playback, TV wall and split tables: that every index in an entry falls inside its own
 * table, and that lookups by index reach the right bitmap. A FakeSkinMap stands behind the lookups
 * while it lives, so each lookup test builds one first and adds bitmaps under the names the tables
 * hold. Playback handles are kept between calls beyond a single test, which is why that cache is
 * forgotten before and after it is examined.
 */
#include "SkinTables.h"
#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <set>

TEST(SkinTables, EveryEntryNamesABitmapAndRectangleOfItsOwnTable)
{
    struct Sizes {
        const SkinTable* table;
        std::size_t names, rects, entries;
    } tables[] = {
        {&PlaybackSkinTable(), 54, 32, 41},
        {&TvWallSkinTable(), 18, 22, 28},
        {&SplitSkinTable(), 4, 6, 6},
    };
    for (const Sizes& t : tables) {
        EXPECT_EQ(t.table->bitmapNames.size(), t.names);
        EXPECT_EQ(t.table->sourceRects.size(), t.rects);
        ASSERT_EQ(t.table->entries.size(), t.entries);
        for (const tagSkinButtonDesc& e : t.table->entries)
            for (const auto& image : {e.normal, e.pressed, e.hover, e.disabled}) {
                // The cast turns a negative index into a huge number, so one comparison checks
                // both ends of the range.
                EXPECT_LT(static_cast<std::size_t>(image.bitmap), t.names) << e.controlId;
                EXPECT_LT(static_cast<std::size_t>(image.sourceRect), t.rects) << e.controlId;
            }
    }
}

TEST(SkinTables, PlaybackLookupsAreCachedUntilForgottenAndMissesAreAskedAgain)
{
    FakeSkinMap map;
    ForgetPlaybackSkinBitmaps();
    HBITMAP play = map.Add(L"blackplay_play_up.bmp", MakeSolidBitmap(2, 2, 0));

    EXPECT_EQ(GetPlaybackSkinBitmap(11), play);
    EXPECT_EQ(GetPlaybackSkinBitmap(11), play);
    // Two calls but one lookup: the second handle came from the cache.
    EXPECT_EQ(map.lookups[L"blackplay_play_up.bmp"], 1);

    EXPECT_EQ(GetPlaybackSkinBitmap(12), nullptr);
    HBITMAP down = map.Add(L"blackplay_play_down.bmp", MakeSolidBitmap(2, 2, 0));
    EXPECT_EQ(GetPlaybackSkinBitmap(12), down) << "an empty cache entry is looked up again";

    // The map replaces a bitmap (a new skin); the cache must not keep the released handle.
    HBITMAP replaced = map.Add(L"blackplay_play_up.bmp", MakeSolidBitmap(2, 2, 0));
    ForgetPlaybackSkinBitmaps();
    EXPECT_EQ(GetPlaybackSkinBitmap(11), replaced);

    // With 54 names the valid indices are 0 to 53, so these are the nearest misses on either side.
    EXPECT_EQ(GetPlaybackSkinBitmap(-1), nullptr);
    EXPECT_EQ(GetPlaybackSkinBitmap(54), nullptr);
    ForgetPlaybackSkinBitmaps();
}

TEST(SkinTables, InstallingOtherServicesForgetsThePlaybackCache)
{
    HBITMAP first = nullptr;
    {
        FakeSkinMap map;
        first = map.Add(L"Pb_Slice.bmp", MakeSolidBitmap(2, 2, 0));
        EXPECT_EQ(GetPlaybackSkinBitmap(41), first);
    }
    FakeSkinMap other;
    // The first map deleted its bitmap on leaving the block and this one holds none, so a handle
    // here could only be a stale one from the cache.
    EXPECT_EQ(GetPlaybackSkinBitmap(41), nullptr);
}

TEST(SkinTables, TvWallAndSplitLookupsGoByIndexName)
{
    FakeSkinMap map;
    HBITMAP page = map.Add(L"tvwallpage.bmp", MakeSolidBitmap(2, 2, 0));
    HBITMAP split = map.Add(L"TvWall_Wnd_over.bmp", MakeSolidBitmap(2, 2, 0));
    EXPECT_EQ(GetTvWallSkinBitmap(5), page);
    // Index 4 is in range but its bitmap was not added to the map, while 18 is one past the last
    // name; both give null.
    EXPECT_EQ(GetTvWallSkinBitmap(4), nullptr);
    EXPECT_EQ(GetTvWallSkinBitmap(18), nullptr);
    EXPECT_EQ(GetSplitSkinBitmap(2), split);
    EXPECT_EQ(GetSplitSkinBitmap(4), nullptr);
    EXPECT_EQ(GetSplitSkinBitmap(-1), nullptr);

    // The page buttons take four different rectangles of the one bitmap.
    for (int entry = 8; entry <= 12; ++entry) {
        const tagSkinButtonDesc& e = TvWallSkinTable().entries[entry];
        // The set drops duplicates, so a size of 4 means that no two states share a rectangle.
        std::set<int> rects{e.normal.sourceRect, e.pressed.sourceRect, e.hover.sourceRect, e.disabled.sourceRect};
        EXPECT_EQ(rects.size(), 4u);
        for (const auto& image : {e.normal, e.pressed, e.hover, e.disabled})
            EXPECT_EQ(image.bitmap, 5);
    }
}
