// The scroll bars of windows: their information, showing and hiding, and tracking with the mouse.

#include "ControlsTestSupport.h"

#include "controls/ScrollBars.h"
#include "win/System.h"

using namespace controltest;
using namespace vela::automation;
using vela::ui::ScrollLayout;
using vela::ui::ScrollPart;
using vela::ui::ScrollState;

namespace {

// Checks scroll bars on two levels: the pure arithmetic of layout, hit testing and thumb position,
// and then the bars a real child window carries. The window tests set the range through
// SetScrollInfo, take the bar's rectangle from WindowScrollBarRect and aim the mouse at points
// worked out from it. The WM_VSCROLL messages that result are caught by handlers put into
// testsupport::Handlers(), and their codes are compared in order. Bar rectangles are relative to
// the window, so each test adds the window's screen origin before posting input.
TEST(ScrollBarGeometry, ThumbSizeAndPositionFollowPageAndRange)
{
    const RECT bar{0, 0, 17, 217}; // 17-pixel arrows leave a 183-pixel track
    struct Case {
        int min, max;
        UINT page;
        int pos;
        int thumbTop, thumbHeight;
    };
    // With page 10 of 100 units the thumb is 183 * 10 / 100 = 18 pixels, leaving 165 to travel.
    // The last position is 99 - 10 + 1 = 90, so its thumb top is 17 + 165 = 182. Fractions are
    // dropped: 45 * 92 / 50 = 82.8 gives 82.
    const Case cases[] = {
        {0, 99, 10, 0, 17, 18},
        {0, 99, 10, 90, 182, 18},   // the last position puts the thumb at the end
        {0, 99, 50, 45, 17 + 82, 91}, // 45 of 50 steps along 92 pixels
        {0, 99, 0, 50, 17 + 83, 17}, // no page: a square thumb
    };
    for (const auto& c : cases) {
        ScrollState s;
        s.min = c.min;
        s.max = c.max;
        s.page = c.page;
        s.pos = c.pos;
        const ScrollLayout l = vela::ui::LayoutScrollBar(bar, true, s);
        ASSERT_TRUE(l.hasThumb);
        EXPECT_EQ(l.thumb.top, c.thumbTop) << c.page << "/" << c.pos;
        EXPECT_EQ(l.thumb.bottom - l.thumb.top, c.thumbHeight) << c.page << "/" << c.pos;
        // The way back has to round to the nearest position, because the layout dropped the
        // fraction: 82 pixels of 92 over 50 steps is 44.6 and must give 45, and 83 of 166 over 99
        // steps is 49.5 and must give 50.
        const int back = vela::ui::ScrollPosFromThumb(l, true, s, l.thumb.top - l.track.top);
        EXPECT_EQ(back, c.pos) << "a thumb put back where it is gives the same position";
    }
    // Positions 0 to 9 are ten units, and a page of 10 covers them all, so the thumb would have
    // nowhere to go.
    ScrollState none;
    none.max = 9;
    none.page = 10;
    EXPECT_FALSE(vela::ui::LayoutScrollBar(bar, true, none).hasThumb) << "nothing to scroll, no thumb";
    const ScrollLayout l = vela::ui::LayoutScrollBar(bar, true, ScrollState{});
    // The arrows cover y 0 to 17 and 200 to 217, so 5 and 212 fall on them and 150 falls on the
    // track between.
    EXPECT_EQ(vela::ui::HitTestScrollBar(l, true, POINT{8, 5}), ScrollPart::LineUp);
    EXPECT_EQ(vela::ui::HitTestScrollBar(l, true, POINT{8, 212}), ScrollPart::LineDown);
    EXPECT_EQ(vela::ui::HitTestScrollBar(l, true, POINT{8, 150}), ScrollPart::PageDown);
}

class ScrollBarTest : public ControlsTest {};

TEST_F(ScrollBarTest, SetScrollInfoShowsTheBarOnlyWhileThereIsSomethingToScroll)
{
    HWND hwnd = CreateWindowExW(0, testsupport::RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, parent,
        nullptr, nullptr, nullptr);
    RECT before{};
    GetClientRect(hwnd, &before);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 499, 150, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL);
    RECT with{};
    GetClientRect(hwnd, &with);
    EXPECT_EQ(with.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    // Positions 0 to 100 are 101 units, fewer than the page of 150 still stored in si, so the bar
    // goes and takes its style bit with it.
    si.nMax = 100;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL);
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) << "SIF_DISABLENOSCROLL keeps it, disabled";
    // 7 is none of the SB_ bar constants, so the call must fail; the null window below must give
    // 0.
    EXPECT_FALSE(GetScrollInfo(hwnd, 7, &si));
    EXPECT_EQ(SetScrollInfo(nullptr, SB_VERT, &si, TRUE), 0);
}

TEST_F(ScrollBarTest, PressesOnAWindowBarSendScrollMessagesAndTheThumbTracks)
{
    HWND hwnd = CreateWindowExW(0, testsupport::RecordingClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 217,
        parent, nullptr, nullptr, nullptr);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    std::vector<std::pair<WORD, int>> got;
    testsupport::Handlers()[WM_VSCROLL] = [&](HWND h, WPARAM w, LPARAM) {
        // The position under the thumb is asked for while the message is being handled, since
        // nTrackPos describes a drag in progress.
        SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(h, SB_VERT, &track);
        got.emplace_back(LOWORD(w), track.nTrackPos);
        return LRESULT{0};
    };
    // The recording class leaves non-client presses to DefWindowProc; drive the tracking the way
    // it hands a press on the bar over.
    RECT bar{};
    ASSERT_TRUE(vela::ui::WindowScrollBarRect(hwnd, SB_VERT, bar));
    RECT window{};
    GetWindowRect(hwnd, &window);
    // These values repeat those in si, so the computed thumb lies where the window has its own.
    const ScrollLayout l = vela::ui::LayoutScrollBar(bar, true, ScrollState{0, 99, 10, 0});
    const POINT grab{window.left + (l.thumb.left + l.thumb.right) / 2, window.top + (l.thumb.top + l.thumb.bottom) / 2};
    const POINT drop{grab.x, grab.y + 90};
    // The move and the release are queued before tracking starts, because TrackWindowScrollBar
    // takes its input from the queue and returns only after the drag ends; posted later, they
    // would come too late.
    vela::ui::PostMouseInput(WM_MOUSEMOVE, drop);
    vela::ui::PostMouseInput(WM_LBUTTONUP, drop);
    vela::ui::TrackWindowScrollBar(hwnd, HTVSCROLL, grab);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().first, SB_THUMBTRACK);
    EXPECT_EQ(got[got.size() - 2].first, SB_THUMBPOSITION);
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);
    EXPECT_NEAR(got.front().second, 50, 1) << "90 of the 165 pixels the thumb can travel";
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the window sets the position itself";
}

TEST_F(ScrollBarTest, APressOnAWindowBarArrowScrollsThroughTheDefaultWindowProcedure)
{
    HWND hwnd = CreateWindowExW(0, testsupport::RecordingClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 217,
        parent, nullptr, nullptr, nullptr);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    std::vector<WORD> codes;
    testsupport::Handlers()[WM_VSCROLL] = [&](HWND, WPARAM w, LPARAM) {
        codes.push_back(LOWORD(w));
        return LRESULT{0};
    };
    RECT bar{};
    ASSERT_TRUE(vela::ui::WindowScrollBarRect(hwnd, SB_VERT, bar));
    RECT window{};
    GetWindowRect(hwnd, &window);
    // Four pixels above the bar's lower end lies inside the bottom arrow.
    const POINT arrow{window.left + (bar.left + bar.right) / 2, window.top + bar.bottom - 4};
    vela::ui::PostMouseInput(WM_MOUSEMOVE, arrow);
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, arrow);
    vela::ui::PostMouseInput(WM_LBUTTONUP, arrow);
    ui.Pump();
    ASSERT_FALSE(codes.empty()) << "the press reached the bar";
    // Only the first and last codes are fixed, so repeated line steps between them would also
    // pass.
    EXPECT_EQ(codes.front(), SB_LINEDOWN);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
}

} // namespace
