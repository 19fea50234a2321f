#include "playback/TimeBarScale.h"

#include <gtest/gtest.h>

namespace {

constexpr int kEdge = 701;  // both owners' right edge: 641 pixels of bar

TEST(TimeBarScale, DayBarPositionsAndTimesAgree)
{
    // A day-bar pixel is 2.25 minutes: each marker position reads back as its time or up to two
    // pixels and a minute earlier (both conversions truncate), never later; the bar's ends are
    // midnight and the last hour.
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; minute += 7) {
            const int x = DayMarkerX(kEdge, hour, minute);
            int h = -1;
            int m = -1;
            ASSERT_TRUE(DayBarTime(kEdge, x, h, m)) << hour << ":" << minute;
            const int back = h * 60 + m;
            EXPECT_LE(hour * 60 + minute - back, 5) << hour << ":" << minute;
            EXPECT_GE(hour * 60 + minute - back, 0) << hour << ":" << minute;
        }
    int h = -1;
    int m = -1;
    ASSERT_TRUE(DayBarTime(kEdge, 60, h, m));
    EXPECT_EQ(h * 60 + m, 0);
    ASSERT_TRUE(DayBarTime(kEdge, 700, h, m));
    EXPECT_EQ(h, 23);
    EXPECT_EQ(DayMarkerX(kEdge, 10, 30), 340);  // 60 + 26.708 x 10.5
}

TEST(TimeBarScale, MinuteBarPositionsAndTimesAgree)
{
    // A minute-bar pixel is 5.6 seconds: the same two pixels and a second of truncation.
    for (int minute = 0; minute < 60; ++minute)
        for (int second : {0, 30}) {
            const int x = MinuteMarkerX(kEdge, minute, second);
            int m = -1;
            int s = -1;
            ASSERT_TRUE(MinuteBarTime(kEdge, x, m, s)) << minute << ":" << second;
            const int wanted = minute * 60 + second;
            EXPECT_LE(wanted - (m * 60 + s), 12) << minute << ":" << second;
            EXPECT_GE(wanted - (m * 60 + s), 0) << minute << ":" << second;
        }
    EXPECT_EQ(MinuteMarkerX(kEdge, 30, 0), 380);
}

TEST(TimeBarScale, PositionsOffTheBarsOrWithoutAnEdgeDoNotConvert)
{
    const struct {
        int edge;
        int x;
    } cases[] = {{kEdge, 59}, {kEdge, 40}, {kEdge, 0}, {kEdge, 702}, {kEdge, 900}, {0, 300}, {-5, 300}, {60, 60}};
    for (const auto& c : cases) {
        int a = 7;
        int b = 8;
        EXPECT_FALSE(DayBarTime(c.edge, c.x, a, b)) << c.edge << " " << c.x;
        EXPECT_FALSE(MinuteBarTime(c.edge, c.x, a, b)) << c.edge << " " << c.x;
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 8);
    }
    EXPECT_EQ(DayMarkerX(0, 10, 0), -1);
    EXPECT_EQ(MinuteMarkerX(0, 10, 0), -1);
}

TEST(TimeBarScale, DragNoticesChangedUnderTheStepJumpFromIt)
{
    struct Case {
        TimeOfDay current, committed;
        TimeBarNotice day, minute;
    };
    using N = TimeBarNotice;
    const Case cases[] = {
        {{10, 19, 0}, {10, 0, 0}, N::Changed, N::Jump},    {{10, 20, 0}, {10, 0, 0}, N::Jump, N::Jump},
        {{9, 40, 0}, {10, 0, 0}, N::Jump, N::Jump},        {{9, 41, 0}, {10, 0, 0}, N::Changed, N::Jump},
        {{10, 1, 0}, {10, 0, 0}, N::Changed, N::Changed},  {{10, 2, 0}, {10, 0, 0}, N::Changed, N::Jump},
        {{10, 1, 59}, {10, 0, 0}, N::Changed, N::Changed},  // whole minutes, truncated
        {{11, 1, 0}, {10, 0, 0}, N::Jump, N::Changed},      // whole hours left out on the minute bar
        {{10, 0, 0}, {10, 2, 0}, N::Changed, N::Jump},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayDragNotice(c.current, c.committed), c.day) << c.current.hour << ":" << c.current.minute;
        EXPECT_EQ(MinuteDragNotice(c.current, c.committed), c.minute) << c.current.hour << ":" << c.current.minute;
    }
}

}  // namespace
