/*
 * Checks the pane grid without a real window: GridModel gets split counts, handles and mouse
 * points, and its answers are compared with expected areas, marks and events. RecordedEvents
 * writes each logged callback as text, so one comparison covers both order and arguments. The
 * mouse calls work on the rectangles Layout returned, so the split is set before Layout. The
 * PaneLayout and PaneScaler tests call plain functions and check areas and pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridModel.h"
#include "PaneLayout.h"
#include "PaneScaler.h"

using namespace panelux;

namespace {

// Mouse moves are not logged, so the expected logs do not depend on them. Tests declare this
// before the grid that is given its address, so it is destroyed after the grid.
class RecordedEvents : public IGridEvents {
public:
    void OnClick() override { log.push_back("click"); }
    void OnDblClick() override { log.push_back("dblclick"); }
    void OnMouseMove(short, short, long, long) override {}
    void OnRightClick(long pane, long, long) override { log.push_back("right " + std::to_string(pane)); }
    void OnPanesSwapped(long a, long b) override { log.push_back("swap " + std::to_string(a) + " " + std::to_string(b)); }
    void OnZoomRect(long pane, long l, long t, long r, long b, short flag) override
    {
        log.push_back("zoom " + std::to_string(pane) + " " + std::to_string(l) + "," + std::to_string(t) + "," +
                      std::to_string(r) + "," + std::to_string(b) + " " + std::to_string(flag));
    }
    void OnPtzGesture(long pane, short op, short speed) override
    {
        log.push_back("ptz " + std::to_string(pane) + " " + std::to_string(op) + " " + std::to_string(speed));
    }
    std::vector<std::string> log;
};

// The handle of pane i is 0x4000 + i, so pane 99 has 0x4063. None is 0, the answer for an index
// outside the grid.
std::vector<std::int32_t> Ids()
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kMaxPanes; ++i)
        ids.push_back(0x4000 + i);
    return ids;
}

int Area(const RECT& r)
{
    return (r.right - r.left) * (r.bottom - r.top);
}

}  // namespace

TEST(GridModel, AHeldOnPictureDragRepeatsItsGestureUntilReleased)
{
    RecordedEvents events;
    GridModel grid(Ids(), &events);
    ASSERT_TRUE(grid.SetSplitCount(4));
    const std::vector<RECT> rects = grid.Layout(400, 300);
    grid.SetPtzSimulateMode(0, true);
    grid.SetPtzSimulateSpeed(8);
    // From the press at (100, 75), the middle of the 200 x 150 pane 0, the targets lie down-left
    // (6), up-right (7), up-left (5), down-right (8) and right (4).
    const struct {
        POINT to;
        short gesture;
    } cases[] = {{{40, 120}, 6}, {{160, 30}, 7}, {{40, 30}, 5}, {{160, 120}, 8}, {{170, 75}, 4}};
    for (const auto& c : cases) {
        events.log.clear();
        grid.MouseDown(rects, {100, 75}, false);
        EXPECT_TRUE(grid.GestureHeld());
        EXPECT_TRUE(grid.RepeatGesture()) << "nothing to repeat before the drag has a direction";
        grid.MouseMove(rects, c.to, 1, 0);
        EXPECT_TRUE(grid.RepeatGesture());
        EXPECT_TRUE(grid.RepeatGesture());
        grid.MouseUp(rects, c.to);
        EXPECT_FALSE(grid.RepeatGesture());
        const std::string held = "ptz 0 " + std::to_string(c.gesture) + " 8";
        // The first held entry comes from MouseMove, the next two from RepeatGesture. The repeat
        // before the move returned true but logged nothing. Operation 0 comes with the release.
        EXPECT_EQ(events.log, (std::vector<std::string>{"click", held, held, held, "ptz 0 0 8"}));
    }
    grid.SetPtzSimulateMode(0, false);
    grid.MouseDown(rects, {100, 75}, false);
    EXPECT_FALSE(grid.GestureHeld()) << "a pane not in on-picture mode";
    grid.MouseUp(rects, {100, 75});
}

TEST(PaneLayout, EverySplitTilesTheAreaWithItsPaneCount)
{
    for (int count : kSplitCounts) {
        std::vector<RECT> rects = PaneRects(LayoutFor(count), 800, 600);
        ASSERT_EQ(static_cast<int>(rects.size()), count);
        int total = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            total += Area(rects[i]);
            for (std::size_t k = i + 1; k < rects.size(); ++k) {
                const RECT &a = rects[i], &b = rects[k];
                bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << count << ": panes " << i << " and " << k;
            }
        }
        // Together with the overlap check, a sum of exactly 480000 rules out gaps between panes
        // inside the area. Where 800 does not divide evenly, the leftover pixels must still go to
        // some pane.
        EXPECT_EQ(total, 800 * 600) << count;
    }
    EXPECT_EQ(Area(PaneRects(LayoutFor(6), 900, 900)[0]), 600 * 600) << "one large pane of six";
    EXPECT_EQ(Area(PaneRects(LayoutFor(13), 800, 800)[5]), 400 * 400) << "the middle pane of thirteen";
}

TEST(GridModel, SplitShowsAPageOfPanesAroundTheCurrentOneAndCollapsesTheRest)
{
    GridModel grid(Ids(), nullptr);
    ASSERT_TRUE(grid.SetSplitCount(4));
    ASSERT_TRUE(grid.SetCurrentWindow(5));
    EXPECT_EQ(grid.FirstVisiblePane(), 4);
    std::vector<RECT> rects = grid.Layout(400, 300);
    EXPECT_EQ(Area(rects[4]), 200 * 150);
    EXPECT_EQ(Area(rects[0]), 0);
    EXPECT_EQ(Area(rects[8]), 0);
    ASSERT_TRUE(grid.SetSplitCount(100));
    ASSERT_TRUE(grid.SetCurrentWindow(0));
    ASSERT_TRUE(grid.SetSplitCount(13));
    EXPECT_EQ(grid.FirstVisiblePane(), 0) << "the page starts again at pane 0";
    ASSERT_TRUE(grid.SetCurrentWindow(99));
    // A page starting at 91, a multiple of 13, would run to pane 103, so the start is pulled back
    // to 100 - 13 = 87.
    EXPECT_EQ(grid.FirstVisiblePane(), 87) << "the last page ends at the last pane";
    EXPECT_FALSE(grid.SetSplitCount(7));
    EXPECT_FALSE(grid.SetCurrentWindow(100));
    EXPECT_EQ(grid.SplitCount(), 13);
    grid.SetMaxScreen(10);
    EXPECT_EQ(grid.SplitCount(), 10);
    EXPECT_FALSE(grid.SetSplitCount(16));
    ASSERT_TRUE(grid.EnlargeWindow(true));
    rects = grid.Layout(400, 300);
    EXPECT_EQ(Area(rects[99]), 400 * 300);
    EXPECT_EQ(std::count_if(rects.begin(), rects.end(), [](const RECT& r) { return Area(r) > 0; }), 1);
}

TEST(GridModel, HandlesAndIndexesAnswerOnlyForTheirOwnPanes)
{
    GridModel grid(Ids(), nullptr);
    EXPECT_EQ(grid.WindowHandle(3), 0x4003);
    EXPECT_EQ(grid.WindowHandle(-1), 0);
    EXPECT_EQ(grid.WindowHandle(100), 0);
    EXPECT_EQ(grid.WindowIndex(0x4063), 99);
    EXPECT_EQ(grid.WindowIndex(0x9999), -1);
    EXPECT_EQ(grid.WindowIndex(0), -1);
    EXPECT_EQ(grid.WindowState(0x4003), 0);
    // This call takes the pane index, while the state, task, caption and status calls take the
    // window handle.
    grid.SetWindowIdle(3, false);
    EXPECT_EQ(grid.WindowState(0x4003), 1);
    grid.SetWindowTask(0x4003, 2, 7);
    EXPECT_EQ(grid.WindowState(0x4003), 2);
    EXPECT_EQ(grid.WindowTaskIndex(0x4003), 7);
    EXPECT_EQ(grid.CaptionHeight(0x4003), -1);
    grid.SetWindowCaption(0x4003, L"03-Main entrance", true);
    // -1 stands for no caption, so a height of 0 must not be read that way.
    EXPECT_EQ(grid.CaptionHeight(0x4003), 0);
    grid.SetWindowStatus(0x4003, 1, 5, true);
    grid.SetWindowStatus(0x4003, 4, 8, true);
    grid.SetWindowStatus(0x4003, 4, 8, false);
    // Marks are (kind, status) pairs: turning (4, 8) off removes that pair and leaves (1, 5).
    EXPECT_EQ(grid.Pane(3)->marks.size(), 1u);
    // A status shows one look at a time: recording by an event (kind 3) replaces the kind-1 look,
    // and kind 0 takes the recording off without touching the talk.
    grid.SetWindowStatus(0x4003, 4, 8, true);
    grid.SetWindowStatus(0x4003, 3, 5, true);
    EXPECT_EQ(grid.Pane(3)->marks, (std::set<std::pair<int, int>>{{3, 5}, {4, 8}}));
    grid.SetWindowStatus(0x4003, 6, 8, true);
    grid.SetWindowStatus(0x4003, 0, 5, true);
    EXPECT_EQ(grid.Pane(3)->marks, (std::set<std::pair<int, int>>{{6, 8}}));
    // An alarm on a channel that does not record keeps a look of its own.
    grid.SetWindowStatus(0x4003, 0, 3, true);
    EXPECT_EQ(grid.Pane(3)->marks, (std::set<std::pair<int, int>>{{0, 3}, {6, 8}}));
    // This clears the whole set even though the last argument is false and no pair (2, 1) was
    // stored.
    grid.SetWindowStatus(0x4003, 2, 1, false);
    EXPECT_TRUE(grid.Pane(3)->marks.empty()) << "a closed pane loses its marks";
}

TEST(GridModel, MouseWorkBecomesTheControlsEvents)
{
    RecordedEvents events;
    GridModel grid(Ids(), &events);
    grid.SetSplitCount(4);
    std::vector<RECT> rects = grid.Layout(400, 300);

    grid.MouseDown(rects, {250, 50}, false);
    grid.MouseUp(rects, {250, 50});
    EXPECT_EQ(grid.CurrentWindow(), 1);
    grid.MouseDown(rects, {50, 50}, false);
    grid.MouseMove(rects, {300, 200}, 1, 0);
    grid.MouseUp(rects, {300, 200});
    EXPECT_EQ(grid.WindowHandle(3), 0x4000) << "the dragged pane's window moved to the drop pane";
    EXPECT_EQ(grid.WindowHandle(0), 0x4003);

    grid.EnablePaneSwap(false);
    grid.MouseDown(rects, {50, 50}, false);
    grid.MouseUp(rects, {300, 200});

    grid.SetZoomMode(1);
    // Pane 3 starts at (200, 150), so the press becomes (60, 30) and the release (20, 100). The
    // corners are reported in drag order, not sorted: the left value 60 is larger than the right
    // value 20.
    grid.MouseDown(rects, {260, 180}, false);
    grid.MouseUp(rects, {220, 250});
    grid.SetZoomMode(0);

    grid.SetPtzSimulateMode(2, true);
    grid.SetPtzSimulateSpeed(5);
    grid.MouseDown(rects, {100, 220}, false);
    // Straight up gives operation 1. The next point is 30 right of and 30 above the press, which
    // gives 7: a new direction sends its own event without a release.
    grid.MouseMove(rects, {100, 200}, 1, 0);
    grid.MouseMove(rects, {130, 190}, 1, 0);
    grid.MouseUp(rects, {130, 190});

    grid.MouseDown(rects, {390, 290}, true);
    grid.DoubleClick(rects, {10, 10});
    EXPECT_EQ(events.log,
              (std::vector<std::string>{"click", "click", "swap 0 3", "click", "click", "zoom 3 60,30,20,100 1",
                                        "click", "ptz 2 1 5", "ptz 2 7 5", "ptz 2 0 5", "right 3", "dblclick"}));
}

TEST(PaneScaler, NearestScalingPicksTheCentreSamplesAndFitsTheNativeRatio)
{
    std::uint32_t source[4] = {1, 2, 3, 4};  // 2 x 2
    VideoFrame frame{source, 2, 2, 2, 1, 2, 2};
    std::uint32_t out[16] = {};
    ScaleNearest(frame, out, 4, 4, 4);
    const std::uint32_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
    std::uint32_t small[1] = {};
    ScaleNearest(frame, small, 1, 1, 1);
    // The centre of a single target pixel falls at (1, 1) in the 2 x 2 source, which holds 4.
    // Sampling from the corner would give 1.
    EXPECT_EQ(small[0], 4u);

    RECT wide = FitNativeRatio(RECT{0, 0, 400, 400}, 1920, 1080);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 400);
    // 400 * 1080 / 1920 = 225 rows, centred by (400 - 225) / 2 = 87.5, cut to 87.
    EXPECT_EQ(wide.bottom - wide.top, 225);
    EXPECT_EQ(wide.top, 87);
    RECT tall = FitNativeRatio(RECT{10, 0, 410, 100}, 4, 3);
    // Here the height is the limit: 100 * 4 / 3 = 133 whole columns.
    EXPECT_EQ(tall.right - tall.left, 133);
    EXPECT_EQ(tall.bottom, 100);
}
