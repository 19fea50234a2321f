/*
 * Checks the skin drawing helpers on small pictures whose pixels follow from their coordinates:
 * cutting, shaping by key colour, copying, stretching and deleting. A test builds a picture from a
 * function of x and y, passes it to a helper and compares the result with the same function,
 * mostly pixel by pixel. ScreenDC supplies a DC with a colour surface, and ExpectRegionIs compares
 * a region with a predicate. Raw handles belong to the test that made them and are deleted there,
 * while those attached to a CBitmap go with it.
 */
#include "SkinCorner.h"
#include "SkinDraw.h"
#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A DC holding a 32-bit bitmap, as a paint DC does; a bare memory DC holds a monochrome one.
class ScreenDC {
public:
    // The surface is made first so that it can be selected as soon as the DC exists; the handle it
    // replaces is kept for the destructor.
    ScreenDC() : surface(MakeSolidBitmap(1, 1, 0))
    {
        dc.Attach(CreateCompatibleDC(nullptr));
        old = dc.SelectObject(static_cast<HGDIOBJ>(surface));
    }
    ~ScreenDC()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The DC itself is deleted by the CDC member after this body has run.
        dc.SelectObject(old);
        DeleteObject(surface);
    }
    HBITMAP surface;
    HGDIOBJ old;
    CDC dc;
};

// Every pixel's membership of the region against the expected shape.
void ExpectRegionIs(HRGN region, int width, int height, const std::function<bool(int, int)>& inside)
{
    // The scan runs one pixel past each side, from -1 to width and height inclusive, so a region
    // that spills over is caught too. The predicate must therefore answer for points outside the
    // picture. The first mismatch ends the scan.
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x)
            ASSERT_EQ(PtInRegion(region, x, y) != FALSE, inside(x, y)) << "at " << x << "," << y;
}

} // namespace

// A sheet not drawn yet stays so when cut: the cut is made with it, at its first use.
TEST(SkinDraw, CutCopiesExactlyTheRectangleOfTheSourceAndWaitsWithIt)
{
    struct Case {
        const char* what;
        // True makes the source a deferred bitmap, whose pixels come from a callback that counts
        // its runs in made.
        bool waiting;
        RECT part;
    };
    const Case cases[] = {
        {"drawn sheet", false, RECT{10, 20, 35, 28}},
        {"waiting sheet", true, RECT{10, 20, 35, 28}},
        {"past its edge, black there", true, RECT{30, 25, 50, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int made = 0;
        HBITMAP source = c.waiting ? CreateDeferredBitmap(40, 30,
                                                          [&made] {
                                                              ++made;
                                                              return MakeSkinBitmap(40, 30, Coordinate);
                                                          })
                                   : MakeSkinBitmap(40, 30, Coordinate);
        ScreenDC screen;
        HBITMAP cut = nullptr;
        CutSkinBitmapRect(c.part, &screen.dc, source, cut);
        ASSERT_NE(cut, nullptr);
        // This must stand before the pixels are read below, as reading them is what makes the
        // sheet.
        EXPECT_EQ(made, 0);
        const SIZE size = SizeOf(cut);
        EXPECT_EQ(size.cx, c.part.right - c.part.left);
        EXPECT_EQ(size.cy, c.part.bottom - c.part.top);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const int sx = c.part.left + x, sy = c.part.top + y;
                // In the last case the cut is 20x10 but the sheet ends at 40x30: cut pixel (9, 4)
                // is sheet pixel (39, 29), its last one, while (10, 0) would be x = 40 and is
                // black.
                ASSERT_EQ(PixelOf(cut, x, y), sx < 40 && sy < 30 ? Coordinate(sx, sy) : RGB(0, 0, 0)) << x << "," << y;
            }
        // Many pixels were read, yet the callback ran a single time.
        EXPECT_EQ(made, c.waiting ? 1 : 0);
        DeleteObject(cut);
        DeleteObject(source);
    }
}

TEST(SkinDraw, CutMakesNothingWithoutDCOrSource)
{
    HBITMAP source = MakeSolidBitmap(4, 4, RGB(1, 2, 3));
    ScreenDC screen;
    // A non-null dummy shows that the function itself clears the output when it fails. It is never
    // used as a bitmap.
    HBITMAP cut = reinterpret_cast<HBITMAP>(1);
    CutSkinBitmapRect(RECT{0, 0, 2, 2}, nullptr, source, cut);
    EXPECT_EQ(cut, nullptr);
    cut = reinterpret_cast<HBITMAP>(1);
    CutSkinBitmapRect(RECT{0, 0, 2, 2}, &screen.dc, nullptr, cut);
    EXPECT_EQ(cut, nullptr);
    DeleteObject(source);
}

TEST(SkinDraw, RegionHoldsTheNonKeyPixelsOfEveryColumn)
{
    // First column magenta from the top to y = 9; a hole in the middle of the others; the last
    // column magenta at the bottom only.
    auto key = [](int x, int y) {
        // Column 0 keeps only y 10 to 13 and column 7 only y 0 to 11, so a run that starts late
        // and one that ends early are both covered.
        if (x == 0)
            return y <= 9;
        if (x == 7)
            return y >= 12;
        return x >= 3 && x <= 4 && y >= 5 && y <= 6;
    };
    HBITMAP bitmap = MakeSkinBitmap(8, 14, [&](int x, int y) { return key(x, y) ? kSkinMaskColor : RGB(0, 0, 0); });
    HRGN region = CreateBitmapRegion(bitmap, kSkinMaskColor);
    ExpectRegionIs(region, 8, 14, [&](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 14 && !key(x, y); });
    RECT box{};
    GetRgnBox(region, &box);
    // Key pixels at the corners do not shrink the box: column 0 still reaches the left and bottom
    // edges, the middle columns the top, and column 7 the right. The right and bottom values are
    // exclusive.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 14);
    DeleteObject(region);
    DeleteObject(bitmap);
}

// A shape is read a few rows at a time: every row counts once and in its place, whether the
// picture is one band, many bands with a short last one, or a single column; added to a region, the
// region keeps what it held.
TEST(SkinDraw, RegionOfAPictureOfManyRowsHoldsEachRowsNonKeyPixels)
{
    const struct {
        int width, height;
    } cases[] = {{3000, 31}, {700, 96}, {1, 70}, {5, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The first term scatters key pixels, the second blanks the left half of every ninth row.
        // At 5x13, row 4 has x = 0 and 1 as key and keeps 2 to 4. With width 1 the half is empty,
        // so only the first term counts.
        auto key = [&](int x, int y) { return (x * 5 + y * 3) % 7 == 0 || (y % 9 == 4 && x < c.width / 2); };
        // Kept pixels vary in colour, so membership must depend on the key alone; the blue of 1
        // keeps them from being magenta. The mask on x is needed because widths go past 255.
        HBITMAP bitmap = MakeSkinBitmap(c.width, c.height,
                                        [&](int x, int y) { return key(x, y) ? kSkinMaskColor : RGB(x & 0xFF, y, 1); });
        HRGN region = CreateBitmapRegion(bitmap, kSkinMaskColor);
        ExpectRegionIs(region, c.width, c.height,
                       [&](int x, int y) { return x >= 0 && x < c.width && y >= 0 && y < c.height && !key(x, y); });
        DeleteObject(region);

        // One pixel at (width + 1, 0), with a free column between it and the picture, stands for
        // what the region held before.
        HRGN added = CreateRectRgn(c.width + 1, 0, c.width + 2, 1);
        EXPECT_TRUE(AddBitmapRegion(added, bitmap, kSkinMaskColor));
        ExpectRegionIs(added, c.width + 2, c.height, [&](int x, int y) {
            return (x == c.width + 1 && y == 0) || (x >= 0 && x < c.width && y >= 0 && y < c.height && !key(x, y));
        });
        DeleteObject(added);
        DeleteObject(bitmap);
    }
    HRGN none = CreateRectRgn(0, 0, 2, 2);
    // Without a bitmap the call reports false and leaves the 2x2 rectangle as it was.
    EXPECT_FALSE(AddBitmapRegion(none, nullptr, kSkinMaskColor));
    ExpectRegionIs(none, 2, 2, [](int x, int y) { return x >= 0 && x < 2 && y >= 0 && y < 2; });
    DeleteObject(none);
}

TEST(SkinDraw, CornerRegionsHoldTheNonKeyPixelsOfTheirCornerMovedByTheOffset)
{
    // A 14x12 picture with key pixels scattered through it; each corner's 10x10 square is cut out of
    // it and moved by (100, 50).
    auto key = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 || (x + y) % 11 == 0; };
    HBITMAP bitmap = MakeSkinBitmap(14, 12, [&](int x, int y) { return key(x, y) ? kSkinMaskColor : RGB(9, 9, 9); });
    const struct {
        int corner;
        // Top left of the corner's square in the picture: the right ones start at 14 - 10 = 4, the
        // lower ones at 12 - 10 = 2.
        int left, top;
    } cases[] = {{0, 0, 0}, {1, 4, 0}, {2, 0, 2}, {3, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        HRGN region = CreateCornerRegion(c.corner, bitmap, 100, 50);
        ASSERT_NE(region, nullptr);
        for (int y = 49; y <= 62; ++y)
            for (int x = 99; x <= 114; ++x) {
                // Back from region to picture coordinates. For corner 3, the region point (113,
                // 61) is picture pixel (13, 11), which is no key pixel and so must be inside.
                const int bx = x - 100, by = y - 50;
                const bool inCorner = bx >= c.left && bx < c.left + 10 && by >= c.top && by < c.top + 10;
                ASSERT_EQ(PtInRegion(region, x, y) != FALSE, inCorner && !key(bx, by)) << "at " << bx << "," << by;
            }
        DeleteObject(region);
    }
    // Corners run from 0 to 3; a number past them gives no region.
    EXPECT_EQ(CreateCornerRegion(4, bitmap, 0, 0), nullptr);
    DeleteObject(bitmap);
}

TEST(SkinDraw, RegionOfAnImageMagentaEverywhereOrOfNoImageIsEmpty)
{
    HBITMAP bitmap = MakeSolidBitmap(5, 5, kSkinMaskColor);
    // Made after the shape of a larger image with no key at all, whose pixels it must not see.
    HBITMAP larger = MakeSolidBitmap(20, 20, RGB(0, 0, 0));
    HRGN whole = CreateBitmapRegion(larger, kSkinMaskColor);
    ExpectRegionIs(whole, 20, 20, [](int x, int y) { return x >= 0 && x < 20 && y >= 0 && y < 20; });
    DeleteObject(whole);
    DeleteObject(larger);
    for (HBITMAP source : {bitmap, static_cast<HBITMAP>(nullptr)}) {
        HRGN region = CreateBitmapRegion(source, kSkinMaskColor);
        RECT box{};
        // NULLREGION means a valid region with nothing in it; a null handle would make GetRgnBox
        // return ERROR instead. So a missing bitmap must still yield a region, which the caller
        // deletes.
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        DeleteObject(region);
    }
    DeleteObject(bitmap);
}

TEST(SkinDraw, BackgroundIsCopiedUnscaledAndStretchFillsTheRectangle)
{
    HBITMAP bitmap = MakeSkinBitmap(4, 2, [](int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    HBITMAP target = MakeSolidBitmap(8, 4, RGB(0, 255, 0));
    CDC dc;
    dc.Attach(CreateCompatibleDC(nullptr));
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(target));

    // Only the size of the rectangle, 3x1, matters here: the pixels land at the DC's origin, not
    // at (5, 5).
    DrawBitmapBackground(bitmap, RECT{5, 5, 8, 6}, &dc);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(0, 255, 0)) << "only the rectangle's width is copied";
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(0, 255, 0)) << "only the rectangle's height is copied";

    // Again drawn from the origin, now doubling 4x2 to 8x4, so the colours meet at x = 4 and the
    // bottom row is filled.
    StretchBitmapToDC(bitmap, &dc, RECT{100, 100, 108, 104});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dc.GetPixel(x, 3), x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;

    // A null bitmap draws nothing, so the red pixel from the stretch must survive both calls.
    DrawBitmapBackground(nullptr, RECT{0, 0, 8, 4}, &dc);
    StretchBitmapToDC(nullptr, &dc, RECT{0, 0, 8, 4});
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));

    dc.SelectObject(old);
    DeleteObject(target);
    DeleteObject(bitmap);
}

TEST(SkinDraw, DeleteAndClearReportsWhetherThereWasAnObject)
{
    HBITMAP bitmap = MakeSolidBitmap(2, 2, 0);
    EXPECT_TRUE(DeleteGdiObjectAndClear(bitmap));
    EXPECT_EQ(bitmap, nullptr);
    // The first call set the variable to null, so a second one finds nothing to delete and says
    // so.
    EXPECT_FALSE(DeleteGdiObjectAndClear(bitmap));
    EXPECT_EQ(bitmap, nullptr);
}

TEST(SkinDraw, CopyBitmapRectGivesTheDestinationTheRectanglesPixels)
{
    CBitmap source;
    source.Attach(MakeSkinBitmap(30, 30, Coordinate));
    CBitmap copy;
    // Right and bottom are exclusive: 25 - 5 = 20 wide and 16 - 6 = 10 high. The last copied pixel
    // (19, 9) comes from (24, 15).
    ASSERT_TRUE(CopyBitmapRect(&source, &copy, 5, 6, 25, 16));
    const SIZE size = SizeOf(copy);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(PixelOf(copy, x, y), Coordinate(5 + x, 6 + y)) << x << "," << y;

    // A CBitmap without a handle counts as no source, just like a null pointer, and a failed copy
    // must leave the destination without a handle.
    CBitmap empty, untouched;
    EXPECT_FALSE(CopyBitmapRect(&empty, &untouched, 0, 0, 2, 2));
    EXPECT_FALSE(CopyBitmapRect(nullptr, &untouched, 0, 0, 2, 2));
    EXPECT_FALSE(CopyBitmapRect(&source, nullptr, 0, 0, 2, 2));
    EXPECT_EQ(untouched.m_hObject, nullptr);
}
