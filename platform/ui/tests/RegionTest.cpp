/*
 * Tests region arithmetic and the GDI region calls built on it. Results are expanded into plain
 * pixel sets or compared with a region made by simple unions, and a separate check insists on one
 * normal form, since comparing two regions compares their areas only if equal areas are stored
 * alike. For the handle calls, rectangle lists are packed into the bytes ExtCreateRegion reads,
 * and the region behind a handle is examined before the handle is deleted.
 */
#include "gdi/Region.h"
#include "win/Gdi.h"
#include "win/RegionData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using vela::ui::Region;
using vela::ui::RegionBuilder;

namespace {

// The region as a set of pixels, the reference every operation is checked against.
using Pixels = std::set<std::pair<int, int>>;

// Right and bottom are not included. A set refuses a pixel it already holds, which is how
// overlapping rectangles are noticed; comparing the finished sets would not show them.
Pixels PixelsOf(const Region& r)
{
    Pixels p;
    r.ForEachRect([&](const RECT& rect) {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                EXPECT_TRUE(p.insert({x, y}).second) << "rectangles overlap at " << x << "," << y;
    });
    return p;
}

// Checks the normal form: sorted disjoint bands, sorted disjoint spans that do not touch, and
// no two touching bands with the same spans.
void ExpectNormalised(const Region& r)
{
    const auto& bands = r.Bands();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        ASSERT_LT(bands[i].top, bands[i].bottom);
        ASSERT_FALSE(bands[i].spans.empty());
        for (std::size_t k = 0; k < bands[i].spans.size(); ++k) {
            ASSERT_LT(bands[i].spans[k].left, bands[i].spans[k].right);
            if (k) {
                // Strictly less: spans 0 to 3 and 3 to 8 have to be stored as one span, 0 to 8.
                ASSERT_LT(bands[i].spans[k - 1].right, bands[i].spans[k].left);
            }
        }
        if (i) {
            ASSERT_LE(bands[i - 1].bottom, bands[i].top);
            if (bands[i - 1].bottom == bands[i].top) {
                ASSERT_NE(bands[i - 1].spans, bands[i].spans);
            }
        }
    }
}

// Coordinates run from 0 to 20, so pixels lie in 0 to 19. The corners are sorted, but two equal
// draws still give an empty rectangle, such as left 4 and right 4, which has to add nothing.
Region RandomRegion(std::mt19937& rng, int rects)
{
    std::uniform_int_distribution<int> coord(0, 20);
    Region r;
    for (int i = 0; i < rects; ++i) {
        int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        r.UnionRect(RECT{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)});
    }
    return r;
}

} // namespace

TEST(Region, BooleanOperationsMatchPixelSetsAndStayNormalised)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // The counts cycle through 1 to 6 and 1 to 5, so 30 rounds meet every pairing of the two.
        const Region a = RandomRegion(rng, 1 + round % 6);
        const Region b = RandomRegion(rng, 1 + round % 5);
        const Pixels pa = PixelsOf(a), pb = PixelsOf(b);
        Pixels uni = pa, inter, diff, sym;
        uni.insert(pb.begin(), pb.end());
        for (auto& p : pa) {
            if (pb.count(p))
                inter.insert(p);
            else
                diff.insert(p);
        }
        for (auto& p : uni)
            if (pa.count(p) != pb.count(p))
                sym.insert(p);
        const Region u = Region::Union(a, b), i = Region::Intersection(a, b);
        const Region d = Region::Difference(a, b), x = Region::SymmetricDifference(a, b);
        EXPECT_EQ(PixelsOf(u), uni);
        EXPECT_EQ(PixelsOf(i), inter);
        EXPECT_EQ(PixelsOf(d), diff);
        EXPECT_EQ(PixelsOf(x), sym);
        for (const Region* r : {&a, &b, &u, &i, &d, &x})
            ExpectNormalised(*r);
        // The same area always has the same representation.
        Region again;
        // The set is ordered by x first, so the pixels arrive column by column, across the bands a
        // region is stored in, and the result still has to equal the direct union.
        for (auto& p : uni)
            again.UnionRect(RECT{p.first, p.second, p.first + 1, p.second + 1});
        EXPECT_EQ(again, u);
        for (int probe = 0; probe < 20; ++probe) {
            // Probes run from -1 to 20, one pixel beyond the drawn range on each side.
            const int px = static_cast<int>(rng() % 22) - 1, py = static_cast<int>(rng() % 22) - 1;
            EXPECT_EQ(u.Contains(px, py), uni.count({px, py}) == 1);
        }
    }
}

TEST(Region, BoundsIntersectsOffsetAndComplexity)
{
    Region r(0, 0, 10, 10);
    EXPECT_EQ(r.Complexity(), SIMPLEREGION);
    // Leaves a hole over pixels 3 to 5 both ways. A rectangle equal to the hole meets nothing,
    // while 5,5 to 7,7 reaches pixel 6,6 beyond it.
    r.SubtractRect(RECT{3, 3, 6, 6});
    EXPECT_EQ(r.Complexity(), COMPLEXREGION);
    EXPECT_FALSE(r.Intersects(RECT{3, 3, 6, 6}));
    EXPECT_TRUE(r.Intersects(RECT{5, 5, 7, 7}));
    EXPECT_FALSE(r.Intersects(RECT{4, 4, 4, 9})); // empty rectangle
    // The hole moves along, to x 8 to 10 and y 1 to 3, so 9,2 is outside the region though within
    // its bounds.
    r.Offset(5, -2);
    const RECT b = r.Bounds();
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, -2);
    EXPECT_EQ(b.right, 15);
    EXPECT_EQ(b.bottom, 8);
    EXPECT_FALSE(r.Contains(9, 2));
    EXPECT_TRUE(r.Contains(5, -2));
    EXPECT_EQ(Region().Complexity(), NULLREGION);
    EXPECT_EQ(Region(5, 5, 5, 9).Complexity(), NULLREGION);
}

TEST(Region, BuilderMergesIdenticalRowsAndToleratesRowsOutOfOrder)
{
    RegionBuilder builder;
    // Each row ends as spans 0 to 3 and 4 to 8: the overlap is merged, and the gap at pixel 3
    // keeps the two apart.
    for (int y = 0; y < 5; ++y) {
        builder.AddSpan(y, 4, 8);
        builder.AddSpan(y, 0, 2);
        builder.AddSpan(y, 1, 3); // overlaps the previous span
    }
    // Row 2 now differs from its neighbours, so the five rows become three bands: 0 to 2, 2 to 3
    // and 3 to 5.
    builder.AddSpan(2, 10, 12); // an earlier row again
    const Region r = builder.Finish();
    ExpectNormalised(r);
    Region expected(0, 0, 3, 5);
    expected.UnionRect(RECT{4, 0, 8, 5});
    expected.UnionRect(RECT{10, 2, 12, 3});
    EXPECT_EQ(r, expected);
}

namespace {

std::vector<char> RegionData(const std::vector<RECT>& rects, DWORD type = RDH_RECTANGLES)
{
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // The byte size of the rectangles and the bounding box stay zero, so a list must be accepted
    // without them.
    const RGNDATAHEADER header{sizeof(RGNDATAHEADER), type, static_cast<DWORD>(rects.size()), 0, RECT{}};
    std::memcpy(data.data(), &header, sizeof header);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!rects.empty())
        std::memcpy(data.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return data;
}

HRGN FromData(const std::vector<char>& data, const XFORM* xform = nullptr)
{
    return ExtCreateRegion(xform, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace

TEST(Region, RectangleListBuildsTheSameRegionAsUnionsWhateverTheOrder)
{
    // The runs of a ragged picture, one-pixel rows: the order a keyed bitmap gives them in (banded),
    // then the same rectangles reversed and shuffled, then taller bands that overlap.
    std::mt19937 rng(7);
    std::vector<RECT> banded;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30;) {
            // The extra 1 in the step below keeps runs of a row from touching: with x 0, gap 2 and
            // run 3 the run is 2 to 5 and the next starts at 6 or later.
            const int gap = static_cast<int>(rng() % 4), run = 1 + static_cast<int>(rng() % 5);
            if (x + gap >= 30)
                break;
            banded.push_back(RECT{x + gap, y, std::min(30, x + gap + run), y + 1});
            x += gap + run + 1;
        }
    // Rows 10 to 13 alike, so that they must come out as one band.
    for (RECT& r : banded)
        if (r.top >= 10 && r.top < 14)
            r.top = -1;
    // The marked rows are dropped here and filled again with copies of row 9.
    std::erase_if(banded, [](const RECT& r) { return r.top < 0; });
    std::vector<RECT> extra;
    for (const RECT& r : banded)
        if (r.top == 9)
            for (int y = 10; y < 14; ++y)
                extra.push_back(RECT{r.left, y, r.right, y + 1});
    banded.insert(std::find_if(banded.begin(), banded.end(), [](const RECT& r) { return r.top >= 14; }), extra.begin(),
                  extra.end());
    std::vector<RECT> reversed(banded.rbegin(), banded.rend());
    std::vector<RECT> shuffled = banded;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    // The third rectangle sticks out below the first, and the last has no width and must add
    // nothing.
    const std::vector<RECT> overlapping = {{0, 0, 10, 10}, {5, 5, 15, 15}, {2, 3, 4, 20}, {20, 0, 20, 5}};
    for (const std::vector<RECT>* rects :
         std::initializer_list<const std::vector<RECT>*>{&banded, &reversed, &shuffled, &overlapping}) {
        Region expected;
        for (const RECT& r : *rects)
            expected.UnionRect(r);
        HRGN built = FromData(RegionData(*rects));
        ASSERT_NE(built, nullptr);
        const Region* region = vela::ui::RegionFromHandle(built);
        ASSERT_NE(region, nullptr);
        ExpectNormalised(*region);
        EXPECT_EQ(*region, expected);
        EXPECT_EQ(PixelsOf(*region), PixelsOf(expected));
        DeleteObject(built);
    }
    // Rows 9 to 13 hold the same spans: one band.
    HRGN built = FromData(RegionData(banded));
    const auto& bands = vela::ui::RegionFromHandle(built)->Bands();
    // This also needs rows 8 and 14 to differ from row 9, or the band would be taller. The runs
    // are plain remainders of a seeded generator whose sequence the C++ standard fixes, so they do
    // not vary.
    EXPECT_TRUE(std::any_of(bands.begin(), bands.end(), [](const auto& b) { return b.top == 9 && b.bottom == 14; }));
    DeleteObject(built);

    // A transform that only moves is taken; one that scales is not.
    const XFORM move{1, 0, 0, 1, 3, -2}, scale{2, 0, 0, 2, 0, 0};
    HRGN moved = FromData(RegionData({{0, 0, 4, 4}}), &move);
    RECT box{};
    EXPECT_EQ(GetRgnBox(moved, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, -2);
    EXPECT_EQ(FromData(RegionData({{0, 0, 4, 4}}), &scale), nullptr);
    DeleteObject(moved);
}

TEST(Region, MalformedRectangleListsBuildNothing)
{
    const std::vector<char> good = RegionData({{0, 0, 4, 4}, {5, 0, 9, 4}});
    EXPECT_EQ(ExtCreateRegion(nullptr, 100, nullptr), nullptr);
    // A size that does not hold the header, or not every rectangle the header counts.
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) - 1, reinterpret_cast<const RGNDATA*>(good.data())),
              nullptr);
    EXPECT_EQ(
        ExtCreateRegion(nullptr, static_cast<DWORD>(good.size() - 1), reinterpret_cast<const RGNDATA*>(good.data())),
        nullptr);
    EXPECT_EQ(FromData(RegionData({{0, 0, 4, 4}}, 2)), nullptr);
    std::vector<char> shortHeader = good;
    reinterpret_cast<RGNDATAHEADER*>(shortHeader.data())->dwSize = 8;
    EXPECT_EQ(FromData(shortHeader), nullptr);
    // A list of no rectangles is well formed: it gives an empty region, not a null handle.
    HRGN empty = FromData(RegionData({}));
    RECT box{};
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    DeleteObject(empty);
}

TEST(Region, HandlesCombineInPlaceAndRefuseForeignHandles)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // The target is also a source, so its old area must still count in the result.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
    // Takes away the corner from 5,5 to 10,10 and all that b had added, which leaves an L: 7,7 is
    // gone, 2,7 stays.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(a, 7, 7));
    EXPECT_TRUE(PtInRegion(a, 2, 7));
    const RECT probe{6, 6, 8, 8};
    EXPECT_FALSE(RectInRegion(a, &probe));
    HRGN c = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(c, a, nullptr, RGN_COPY), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(a, c));
    EXPECT_EQ(OffsetRgn(c, 1, 0), COMPLEXREGION);
    EXPECT_FALSE(EqualRgn(a, c));
    EXPECT_EQ(CombineRgn(c, a, reinterpret_cast<HRGN>(GetStockObject(WHITE_BRUSH)), RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(c, a, b, 99), ERROR);
    // Corners given the wrong way round are sorted, so this is 0,0 to 10,10.
    HRGN reversed = CreateRectRgn(10, 10, 0, 0);
    EXPECT_EQ(GetRgnBox(reversed, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 10);
    for (HRGN h : {a, b, c, reversed})
        EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(PtInRegion(a, 2, 7)); // a deleted handle is just unknown
    EXPECT_EQ(vela::ui::RegionFromHandle(a), nullptr);
}

TEST(Region, EllipseAndPolygonRegionsAreSymmetricAndInside)
{
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    const vela::ui::Region* r = vela::ui::RegionFromHandle(e);
    ASSERT_NE(r, nullptr);
    RECT box = r->Bounds();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 10);
    // Compares each pixel with its partner after a half turn about the centre: 0,0 pairs with
    // 19,9.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(r->Contains(x, y), r->Contains(19 - x, 9 - y)) << x << "," << y;
    EXPECT_FALSE(r->Contains(0, 0));
    EXPECT_TRUE(r->Contains(10, 5));
    DeleteObject(e);

    // The slanted side is x + y = 10. The centre of pixel 8,0 is 8.5,0.5, a sum of 9, so it is
    // inside; row 10 lies past the bottom edge, which is not included.
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(triangle, 3, ALTERNATE);
    r = vela::ui::RegionFromHandle(t);
    EXPECT_TRUE(r->Contains(0, 0));
    EXPECT_TRUE(r->Contains(8, 0));
    EXPECT_FALSE(r->Contains(9, 9));
    EXPECT_FALSE(r->Contains(0, 10));
    DeleteObject(t);
}
