// The hour-and-minute bar pressed and dragged as an operator would, on the virtual clock.
#include "playback/HMTimeSectionDlg.h"

#include "FakePlaybackHost.h"
#include "PlaybackTestTime.h"
#include "PlaybackTestWindows.h"
#include "automation/Automation.h"
#include "automation/TextRecorder.h"
#include "playback/PlaybackMessages.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The fixture hands this edge to both bars and the helpers convert pixels with it, so a pixel
// found by DayX or MinuteX means the same time to the control. It lies 4 pixels inside the
// window's width of 705.
constexpr int kSectionEdge = 701;
constexpr int kDayBarY = 59;
constexpr int kMinuteBarY = 24;

// A real bar sits on an owner window that logs the notices it receives, and the session presses
// the mouse at screen points. Expected times come from the same pixel conversions, never from the
// nominal time, because a pixel covers more than one minute or second.
class TimeBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test clicks on a window
        // that was not created.
        ASSERT_TRUE(bar.Create(&owner.window));
        bar.MoveWindow(0, 0, 705, 91);
        bar.dayBarRight = kSectionEdge;
        bar.minuteBarRight = kSectionEdge;
        ui.Pump();
    }
    void TearDown() override { bar.DestroyWindow(); }
    POINT At(int x, int y) const { return ScreenPoint(bar.GetSafeHwnd(), x, y); }
    // The first pixel of a bar whose time is at or after the given one (minutes of the day on the
    // day bar, seconds of the hour on the minute bar). A day-bar pixel is 2.25 minutes, a
    // minute-bar pixel 5.6 seconds, so a time's own marker position may read back earlier.
    static int DayX(int hour, int minute)
    {
        for (int x = kTimeBarLeft; x < kSectionEdge; ++x) {
            int h = 0;
            int m = 0;
            // DayBarTime is false for a pixel that has no time. The scan runs left to right, so
            // the first hit is the leftmost one: for 10:30 it looks for 630 minutes or more, and
            // with 2.25 minutes a pixel it may return one that reads 10:32.
            if (DayBarTime(kSectionEdge, x, h, m) && h * 60 + m >= hour * 60 + minute)
                return x;
        }
        return -1;
    }
    static int MinuteX(int minute, int second)
    {
        for (int x = kTimeBarLeft; x < kSectionEdge; ++x) {
            int m = 0;
            int s = 0;
            if (MinuteBarTime(kSectionEdge, x, m, s) && m * 60 + s >= minute * 60 + second)
                return x;
        }
        return -1;
    }
    // Presses at one pixel and releases at another in the same row, then pumps so that messages
    // still queued are handled before a test counts the owner's notices.
    void Drag(int fromX, int toX, int y)
    {
        ui.Drag(At(fromX, y), At(toX, y));
        ui.Pump();
    }

    // Members are destroyed in reverse order, so the clock guard comes first: the windows and the
    // session live entirely under the virtual clock. The bar comes last and goes before its owner.
    VirtualClockGuard clock{1780000000000LL};
    vela::automation::Session ui;
    MessageLog owner{800, 200};
    CHMTimeSectionDlg bar;
};

TEST_F(TimeBar, AClickOnTheDayBarTakesItsTimeAndNotifiesOnceOnRelease)
{
    // A day-bar pixel gives an hour and a minute but no second. The 17 set here must survive the
    // click in both the current and the committed time.
    bar.current.second = 17;
    const int x = DayX(10, 30);
    int hour = 0;
    int minute = 0;
    ASSERT_TRUE(DayBarTime(kSectionEdge, x, hour, minute));
    ASSERT_EQ(hour, 10);
    ASSERT_LE(minute, 32);
    ui.Click(At(x, kDayBarY));
    ui.Pump();
    EXPECT_EQ(bar.current.hour, 10);
    EXPECT_EQ(bar.current.minute, minute);
    EXPECT_EQ(bar.current.second, 17);
    EXPECT_EQ(bar.committed.hour, 10);
    EXPECT_EQ(bar.committed.minute, minute);
    EXPECT_EQ(bar.committed.second, 17);
    // The marker is placed for second 0 although the current second is 17.
    EXPECT_EQ(bar.minuteMarkerX, MinuteMarkerX(kSectionEdge, minute, 0)) << "the minute marker follows";
    // Press and release fall on one pixel, a step of 0 minutes, so the click counts as going on
    // however far the bar's time moved.
    EXPECT_EQ(owner.Count(WM_TIMESECTION_CHANGED), 1);
    EXPECT_EQ(owner.Count(WM_TIMESECTION_JUMP), 0);
}

// The notice is decided on the times the pixels convert to: a step under 20 whole minutes goes
// on, 20 or more jumps, either way.
TEST_F(TimeBar, DayDragsUnderTwentyMinutesGoOnAndFromTwentyJump)
{
    const int x0 = DayX(10, 0);
    int h0 = 0;
    int m0 = 0;
    ASSERT_TRUE(DayBarTime(kSectionEdge, x0, h0, m0));
    int seen[2] = {0, 0};
    // Signed distance from the pressed pixel in whole minutes, taken after each pixel is
    // converted, since that is how the notice is decided.
    auto stepAt = [&](int x) {
        int h = 0;
        int m = 0;
        DayBarTime(kSectionEdge, x, h, m);
        return (h * 60 + m) - (h0 * 60 + m0);
    };
    int forward = x0;
    // Nine pixels are 20.25 minutes and eight are 18, so the walk ends about nine pixels from the
    // start, on the first pixel that must jump.
    while (stepAt(forward) < 20)
        ++forward;
    int backward = x0;
    while (stepAt(backward) > -20)
        --backward;
    // Three pixels around the limit on either side: two of the six stay under 20 minutes and four
    // reach it. Each drag starts again at x0, so the time left by the round before must not count.
    for (int x : {forward - 1, forward, forward + 1, backward + 1, backward, backward - 1}) {
        int h = 0;
        int m = 0;
        ASSERT_TRUE(DayBarTime(kSectionEdge, x, h, m));
        const int step = (h * 60 + m) - (h0 * 60 + m0);
        const bool jump = step >= 20 || step <= -20;
        ++seen[jump];
        // The log is emptied so that the counts below belong to this drag alone.
        owner.received.clear();
        Drag(x0, x, kDayBarY);
        EXPECT_EQ(bar.current.hour * 60 + bar.current.minute, h * 60 + m);
        EXPECT_EQ(owner.Count(WM_TIMESECTION_JUMP), jump ? 1 : 0) << step;
        EXPECT_EQ(owner.Count(WM_TIMESECTION_CHANGED), jump ? 0 : 1) << step;
    }
    EXPECT_GE(seen[0], 2);
    EXPECT_GE(seen[1], 2);
}

TEST_F(TimeBar, MinuteDragsOfOneMinuteGoOnAndOfTwoJump)
{
    const int x0 = MinuteX(20, 0);
    const struct {
        int toMinute;
        bool jump;
    } cases[] = {{21, false}, {22, true}, {19, false}, {18, true}};
    for (const auto& c : cases) {
        owner.received.clear();
        Drag(x0, MinuteX(c.toMinute, 0), kMinuteBarY);
        // The marker stays on the pixel where it was dropped and is not moved to the exact
        // minute's own place.
        EXPECT_EQ(bar.minuteMarkerX, MinuteX(c.toMinute, 0));
        EXPECT_EQ(bar.current.minute, c.toMinute);
        EXPECT_EQ(owner.Count(WM_TIMESECTION_JUMP), c.jump ? 1 : 0) << c.toMinute;
        EXPECT_EQ(owner.Count(WM_TIMESECTION_CHANGED), c.jump ? 0 : 1) << c.toMinute;
    }
}

TEST_F(TimeBar, DraggingLeftOfTheBarLeavesTheMarkerAtItsLastValidPlace)
{
    const int x0 = DayMarkerX(kSectionEdge, 1, 0);
    // The drag is done in steps because Drag pumps only after the release, and the marker must
    // also be read while the button is still down.
    ui.ButtonDown(At(x0, kDayBarY));
    // Five pixels are 11.25 minutes, so this place is still on the bar at about 00:48, hence hour
    // 0 at the end.
    ui.MoveTo(At(x0 - 5, kDayBarY));
    ui.MoveTo(At(20, kDayBarY));
    ui.Pump();
    EXPECT_EQ(bar.dayMarkerX, x0 - 5);
    ui.ButtonUp(At(20, kDayBarY));
    ui.Pump();
    EXPECT_EQ(bar.dayMarkerX, x0 - 5);
    EXPECT_EQ(bar.current.hour, 0);
}

TEST_F(TimeBar, TheOperatorHoldsTheBarForTwoSecondsAfterTheLastTouch)
{
    PlatformClock::Advance(10);
    EXPECT_TRUE(bar.IsOperatorIdle());
    ui.Click(At(DayMarkerX(kSectionEdge, 3, 0), kDayBarY));
    ui.Pump();
    EXPECT_FALSE(bar.IsOperatorIdle());
    // The hold is tried 10 ms short of two seconds and then 10 ms past it.
    PlatformClock::Advance(1990);
    EXPECT_FALSE(bar.IsOperatorIdle());
    PlatformClock::Advance(20);
    EXPECT_TRUE(bar.IsOperatorIdle());
}

TEST_F(TimeBar, OwnerCallsOutsideTheirRangesChangeNothing)
{
    bar.ShowTime(9, 5, 30);
    EXPECT_EQ(bar.current.hour, 9);
    EXPECT_EQ(bar.current.minute, 5);
    EXPECT_EQ(bar.current.second, 30);
    // Each refused call pairs a bad value with a good one that differs from the shown time. Taking
    // the good half would leave minute 7, second 10 or minute 0 behind.
    bar.SetMinuteSecond(7, 60);
    bar.SetMinuteSecond(-1, 10);
    bar.SetHourMinute(-2, 0);
    EXPECT_EQ(bar.current.minute, 5);
    EXPECT_EQ(bar.current.second, 30);
    EXPECT_EQ(bar.current.hour, 9);

    // One entry longer than a day's 1440 minutes, so the call with 1441 still points at that many
    // real entries.
    std::uint8_t types[1441] = {};
    types[0] = 4;
    bar.SetRecordTypes(1440, types);
    // The 4 read back at the end shows two things: the first call copied the array, and the call
    // with 1441 was refused.
    types[0] = 5;
    bar.SetRecordTypes(1441, types);
    bar.SetRecordTypes(10, nullptr);
    EXPECT_EQ(bar.RecordTypes()[0], 4);
}

TEST_F(TimeBar, MinutesArePaintedInTheirTypesColours)
{
    DayTimeline types{};
    // Both ends are included. Minutes not filled keep type 0, which the check at 11:30 expects in
    // the bar's ground colour.
    auto fill = [&](int from, int to, std::uint8_t type) {
        for (int m = from; m <= to; ++m)
            types[static_cast<std::size_t>(m)] = type;
    };
    fill(60, 119, 4);     // 01:00 detect
    fill(180, 239, 5);    // 03:00 external
    fill(300, 359, 3);    // 05:00 normal
    fill(420, 479, 2);    // 07:00 black
    fill(540, 599, 6);    // 09:00 no colour
    fill(1380, 1438, 1);  // the last hour, but its last minute
    types[1439] = 5;
    bar.SetRecordTypes(kDayMinutes, types.data());
    bar.ShowTime(1, 0, 0);
    ui.Pump();
    PrintedWindow printed(bar.GetSafeHwnd());
    // Half past the hour is the middle of each block, well away from its edges and from the marker
    // at 01:00.
    auto dayPixel = [&](int hour) { return printed.Pixel(DayMarkerX(kSectionEdge, hour, 30), 60); };
    EXPECT_EQ(dayPixel(1), RGB(255, 255, 0));
    EXPECT_EQ(dayPixel(3), RGB(181, 74, 175));
    EXPECT_EQ(dayPixel(5), RGB(0, 255, 0));
    EXPECT_EQ(dayPixel(7), RGB(0, 0, 0));
    EXPECT_EQ(dayPixel(9), RGB(27, 27, 27));
    EXPECT_EQ(dayPixel(11), RGB(27, 27, 27));
    EXPECT_EQ(printed.Pixel(kSectionEdge - 1, 60), RGB(0, 255, 0)) << "the last minute shows the one before";
    // The minute bar shows hour 1, all detect.
    EXPECT_EQ(printed.Pixel(MinuteMarkerX(kSectionEdge, 40, 30), 24), RGB(255, 255, 0));
    // The day marker is a red block at 01:00.
    EXPECT_EQ(printed.Pixel(DayMarkerX(kSectionEdge, 1, 0), 55), RGB(255, 0, 0));
}

// The numbers that end the bars ("60" over the minute bar's last tick, "24" over the day bar's)
// stand where the tick would put them but would run past the window's right edge; the bar drawn
// in its tiny face as the playback page places it.
TEST(TimeBarScale, EveryNumberShowsWhole)
{
    // Whatever size is asked for, the bar gets the same tiny face. The host is declared before the
    // bar, so the font outlives the control that draws with it.
    struct TinyFontHost : FakePlaybackHost {
        HFONT UiFont(int) override { return tiny; }
        HFONT tiny = CreateFont(10, 8, 0, 0, FW_THIN, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                                L"MS Shell Dlg");
        ~TinyFontHost() { DeleteObject(tiny); }
    } host;
    vela::automation::Session ui;
    MessageLog owner{800, 200};
    CHMTimeSectionDlg bar(&host);
    ASSERT_TRUE(bar.Create(&owner.window));
    bar.MoveWindow(0, 0, 705, 91);
    bar.dayBarRight = kSectionEdge;
    bar.minuteBarRight = kSectionEdge;
    vela::automation::TextRecorder texts;
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ui.Pump();
    std::set<std::wstring> seen;
    for (const vela::automation::SeenText& text : texts.Take()) {
        seen.insert(text.text);
        EXPECT_FALSE(text.Cut()) << "\"" << std::string(text.text.begin(), text.text.end()) << "\" needs "
                                 << text.needed << " px, has " << text.shown;
    }
    // Without these two checks the test would also pass if nothing had been drawn.
    EXPECT_EQ(seen.count(L"60"), 1u);
    EXPECT_EQ(seen.count(L"24"), 1u);
    bar.DestroyWindow();
}

}  // namespace
