#include "gdi/Region.h"
#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using vela::ui::Region;
using vela::ui::RegionBuilder;

namespace {

// The region as a set of pixels, the reference every operation is checked against.
using Pixels = std::set<std::pair<int, int>>;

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
        for (auto& p : uni)
            again.UnionRect(RECT{p.first, p.second, p.first + 1, p.second + 1});
        EXPECT_EQ(again, u);
        for (int probe = 0; probe < 20; ++probe) {
            const int px = static_cast<int>(rng() % 22) - 1, py = static_cast<int>(rng() % 22) - 1;
            EXPECT_EQ(u.Contains(px, py), uni.count({px, py}) == 1);
        }
    }
}

TEST(Region, BoundsIntersectsOffsetAndComplexity)
{
    Region r(0, 0, 10, 10);
    EXPECT_EQ(r.Complexity(), SIMPLEREGION);
    r.SubtractRect(RECT{3, 3, 6, 6});
    EXPECT_EQ(r.Complexity(), COMPLEXREGION);
    EXPECT_FALSE(r.Intersects(RECT{3, 3, 6, 6}));
    EXPECT_TRUE(r.Intersects(RECT{5, 5, 7, 7}));
    EXPECT_FALSE(r.Intersects(RECT{4, 4, 4, 9})); // empty rectangle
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
    for (int y = 0; y < 5; ++y) {
        builder.AddSpan(y, 4, 8);
        builder.AddSpan(y, 0, 2);
        builder.AddSpan(y, 1, 3); // overlaps the previous span
    }
    builder.AddSpan(2, 10, 12); // an earlier row again
    const Region r = builder.Finish();
    ExpectNormalised(r);
    Region expected(0, 0, 3, 5);
    expected.UnionRect(RECT{4, 0, 8, 5});
    expected.UnionRect(RECT{10, 2, 12, 3});
    EXPECT_EQ(r, expected);
}

TEST(Region, HandlesCombineInPlaceAndRefuseForeignHandles)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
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
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(r->Contains(x, y), r->Contains(19 - x, 9 - y)) << x << "," << y;
    EXPECT_FALSE(r->Contains(0, 0));
    EXPECT_TRUE(r->Contains(10, 5));
    DeleteObject(e);

    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(triangle, 3, ALTERNATE);
    r = vela::ui::RegionFromHandle(t);
    EXPECT_TRUE(r->Contains(0, 0));
    EXPECT_TRUE(r->Contains(8, 0));
    EXPECT_FALSE(r->Contains(9, 9));
    EXPECT_FALSE(r->Contains(0, 10));
    DeleteObject(t);
}
