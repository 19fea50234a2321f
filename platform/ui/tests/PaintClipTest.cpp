// What a paint may draw on: the part of its update where the window shows, with children,
// siblings above and shapes taken out as the window's styles ask, and the reach the drawn-text
// hook measures texts against.

#include "WindowTestSupport.h"

#include "gdi/DrawnText.h"
#include "gdi/GdiObject.h"
#include "gdi/Surface.h"
#include "user/Paint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace testsupport;
using vela::ui::Region;
using vela::ui::Surface;

namespace {

class PaintClipTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        vela::ui::SetDrawnTextHook(nullptr);
        Reset();
        DestroyAllTopLevel();
    }
};

void IgnoreText(const vela::ui::DrawnTextLine&) {}

// A window's own shape on the screen: its rectangle, cut by its window region if it has one.
struct Shape {
    RECT rect{};
    HRGN region = nullptr;  // window coordinates

    explicit Shape(HWND hwnd)
    {
        GetWindowRect(hwnd, &rect);
        region = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(hwnd, region) == ERROR) {
            DeleteObject(region);
            region = nullptr;
        }
    }
    bool Holds(POINT p) const
    {
        return PtInRect(&rect, p) && (!region || PtInRegion(region, p.x - rect.left, p.y - rect.top));
    }
};

RECT ClientOnScreen(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where the window's client area shows, worked out a point at a time from what each window
// says of itself: inside its client area and its ancestors', outside the shown siblings above it
// where it (or an ancestor) clips siblings, outside its shown children where it clips them. In
// the surface coordinates of its frameless top window.
Region VisibleAreaPointByPoint(HWND painted, HWND top)
{
    std::vector<RECT> inside{ClientOnScreen(painted)};
    std::vector<Shape> outside;
    for (HWND cur = painted; cur != top; cur = GetParent(cur)) {
        if (GetWindowLongW(cur, GWL_STYLE) & WS_CLIPSIBLINGS)
            for (HWND above = GetWindow(cur, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
                if (IsWindowVisible(above))
                    outside.emplace_back(above);
        inside.push_back(ClientOnScreen(GetParent(cur)));
    }
    if (GetWindowLongW(painted, GWL_STYLE) & WS_CLIPCHILDREN)
        for (HWND child = GetWindow(painted, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child))
                outside.emplace_back(child);
    const RECT all = ClientOnScreen(top);
    Region area;
    for (int y = all.top; y < all.bottom; ++y)
        for (int x = all.left; x < all.right;) {
            auto shows = [&](int px) {
                const POINT p{px, y};
                for (const RECT& r : inside)
                    if (!PtInRect(&r, p))
                        return false;
                for (const Shape& s : outside)
                    if (s.Holds(p))
                        return false;
                return true;
            };
            const int from = x;
            const bool run = shows(x);
            while (x < all.right && shows(x) == run)
                ++x;
            if (run)
                area.UnionRect(RECT{from - all.left, y - all.top, x - all.left, y + 1 - all.top});
        }
    for (const Shape& s : outside)
        if (s.region)
            DeleteObject(s.region);
    return area;
}

std::string Describe(const Region& r)
{
    std::string out;
    for (const RECT& x : r.Rects())
        out += "(" + std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
               std::to_string(x.bottom) + ")";
    return out.empty() ? "(empty)" : out;
}

}  // namespace

// A top window with two overlapping children (the first above the second, which has a border),
// a hidden one, an elliptic one, and two overlapping children inside the second (the lower one
// clipping its sibling); the window painted is the top, the second child or the lower inner
// one, with clip styles on or off, and updates across the children's edges, inside one, or
// in two pieces. Each paint's clip and its pixels are the whole visible area cut to the update,
// and the reach (with the text hook set) is the whole visible area's bounds.
TEST_F(PaintClipTest, APaintDrawsWhereTheWindowShowsWithinItsUpdate)
{
    struct Case {
        const char* what;
        enum { kTop, kSecond, kInner } painted;
        bool topClipsChildren, secondClipsSiblings, secondClipsChildren;
        std::vector<RECT> update;  // the painted window's client coordinates; none for all of it
    };
    const Case cases[] = {
        {"top, all of it", Case::kTop, true, false, false, {}},
        {"top, across the first and second child's edges", Case::kTop, true, false, false, {{100, 40, 170, 90}}},
        {"top, inside the first child", Case::kTop, true, false, false, {{30, 30, 60, 60}}},
        {"top, over the ellipse's corner and the hidden child",
         Case::kTop,
         true,
         false,
         false,
         {{180, 90, 240, 150}, {160, 5, 290, 40}}},
        {"top not clipping children, across their edges", Case::kTop, false, false, false, {{100, 40, 170, 90}}},
        {"second under the first, clipping it and its own children", Case::kSecond, true, true, true, {{0, 0, 60, 40}}},
        {"second not clipping its sibling", Case::kSecond, true, false, true, {{0, 0, 60, 40}}},
        {"second not clipping its children, all of it", Case::kSecond, true, true, false, {}},
        {"second, all of it, clipping both", Case::kSecond, true, true, true, {}},
        {"inner under its sibling in the bordered second, all of it", Case::kInner, true, true, true, {}},
        {"inner, across its sibling's edge", Case::kInner, true, false, false, {{5, 5, 35, 25}}},
    };
    int colour = 0;
    for (const Case& c : cases) {
        for (const bool hooked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hooked ? ", text hook set" : ""));
            Reset();
            DestroyAllTopLevel();
            vela::ui::SetDrawnTextHook(hooked ? &IgnoreText : nullptr);
            auto create = [](HWND parent, DWORD style, int x, int y, int w, int h) {
                return CreateWindowExW(0, RecordingClass(), L"", style | WS_VISIBLE, x, y, w, h, parent, nullptr,
                                       nullptr, nullptr);
            };
            HWND top = create(nullptr, WS_POPUP | (c.topClipsChildren ? WS_CLIPCHILDREN : 0), 0, 0, 300, 200);
            HWND second = create(top,
                                 WS_CHILD | WS_BORDER | (c.secondClipsSiblings ? WS_CLIPSIBLINGS : 0) |
                                     (c.secondClipsChildren ? WS_CLIPCHILDREN : 0),
                                 80, 60, 120, 100);
            HWND first = create(top, WS_CHILD, 20, 20, 100, 80);
            SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            HWND hidden = create(top, WS_CHILD, 150, 10, 100, 50);
            ShowWindow(hidden, SW_HIDE);
            HWND ellipse = create(top, WS_CHILD, 200, 100, 90, 90);
            SetWindowRgn(ellipse, CreateEllipticRgn(0, 0, 90, 90), TRUE);
            HWND inner = create(second, WS_CHILD | WS_CLIPSIBLINGS, 10, 10, 40, 30);
            HWND innerAbove = create(second, WS_CHILD, 30, 20, 40, 30);
            SetWindowPos(innerAbove, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            HWND painted = c.painted == Case::kTop ? top : c.painted == Case::kSecond ? second : inner;

            const COLORREF fill = RGB(40 + 17 * colour++, 90, 160);
            bool armed = false;  // the first paints only show the windows
            Region clip;
            std::optional<RECT> reach;
            // The picture just before and after the paint: what it drew, not what the other
            // windows' paints (the frames of those it covered) drew around it.
            Surface before, after;
            Handlers()[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
                const bool looked = h == painted && armed;
                if (looked)
                    vela::ui::CaptureWindow(top, before);
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                if (looked) {
                    clip = vela::ui::FindDc(dc)->systemClip;
                    reach = vela::ui::FindDc(dc)->reach;
                    HBRUSH brush = CreateSolidBrush(fill);
                    RECT all{0, 0, 300, 200};
                    FillRect(dc, &all, brush);
                    DeleteObject(brush);
                }
                EndPaint(h, &ps);
                if (looked)
                    vela::ui::CaptureWindow(top, after);
                return 0;
            };
            Pump();

            const Region whole = VisibleAreaPointByPoint(painted, top);
            POINT origin{0, 0};
            MapWindowPoints(painted, top, &origin, 1);
            Region update;
            if (c.update.empty()) {
                RECT client;
                GetClientRect(painted, &client);
                update = Region(client);
            }
            for (const RECT& r : c.update)
                update.UnionRect(r);
            Region expected = update;
            expected.Offset(origin.x, origin.y);
            expected.Intersect(whole);

            armed = true;
            HRGN asked = CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : update.Rects()) {
                HRGN piece = CreateRectRgnIndirect(&r);
                CombineRgn(asked, asked, piece, RGN_OR);
                DeleteObject(piece);
            }
            InvalidateRgn(painted, asked, FALSE);
            DeleteObject(asked);
            UpdateWindow(painted);
            Pump();
            ASSERT_EQ(after.Width(), 300) << "painted";

            EXPECT_EQ(clip, expected) << "clip " << Describe(clip) << ", expected " << Describe(expected);
            int wrong = 0;
            for (int y = 0; y < after.Height(); ++y)
                for (int x = 0; x < after.Width(); ++x) {
                    const bool changed = after.At(x, y) != before.At(x, y);
                    if (changed != expected.Contains(x, y) && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << (changed ? " painted" : " not painted");
                }
            EXPECT_EQ(wrong, 0) << "pixels painted outside the visible update or left out of it";
            if (hooked) {
                ASSERT_TRUE(reach.has_value());
                const RECT bounds = whole.Bounds();
                EXPECT_TRUE(EqualRect(&*reach, &bounds))
                    << "reach " << reach->left << "," << reach->top << "," << reach->right << "," << reach->bottom
                    << ", the visible area's bounds " << Describe(Region(bounds));
            }
        }
    }
}
