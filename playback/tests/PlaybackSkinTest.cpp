// The generated skin holds every bitmap the playback windows cut their controls from, large
// enough for each control's source rectangle.
#include "skin/SkinTables.h"

#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Loads the file from the program's bmp folder for its measurements and deletes the bitmap again
// before returning. A file that can't be loaded gives 0 x 0, so the caller's size expectations
// report it by failing.
SIZE BitmapSize(const wchar_t* name)
{
    const std::wstring path = std::wstring(VELA_PROGRAM_DIR L"/bmp/") + name;
    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap == nullptr)
        return SIZE{0, 0};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return SIZE{info.bmWidth, info.bmHeight};
}

// Goes from a table entry to its four state images, and from each image by index to a bitmap name
// and a source rectangle.
TEST(PlaybackSkin, EveryControlOfTheModuleFindsItsImagesInTheGeneratedSkin)
{
    const SkinTable& table = PlaybackSkinTable();
    // The download page's buttons (1050, 1196) and its search box (4709, 4710) come with it.
    const std::set<UINT> laterPages{1050, 1196, 1026, 1027, 4709, 4710, 1043, 1036, 0};
    for (const tagSkinButtonDesc& entry : table.entries) {
        if (laterPages.count(entry.controlId) != 0)
            continue;
        for (const tagSkinButtonDesc::Image& image : {entry.normal, entry.pressed, entry.hover, entry.disabled}) {
            const wchar_t* name = table.bitmapNames[static_cast<std::size_t>(image.bitmap)];
            const RECT& source = table.sourceRects[static_cast<std::size_t>(image.sourceRect)];
            const SIZE size = BitmapSize(name);
            // Right and bottom are exclusive edges, so equality is enough: a rectangle with right
            // 60 reads columns up to 59 and needs a bitmap 60 wide.
            EXPECT_GE(size.cx, source.right) << entry.controlId;
            EXPECT_GE(size.cy, source.bottom) << entry.controlId;
        }
    }
    for (const wchar_t* background : {L"blackplay_bg_01.bmp", L"videoimp_head_01.bmp", L"day_01.bmp"})
        EXPECT_GT(BitmapSize(background).cx, 0);
    EXPECT_EQ(BitmapSize(L"day_01.bmp").cx, 252) << "the calendar's client and its today dot";
}

}  // namespace
