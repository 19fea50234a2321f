// The arithmetic of slice analysis: slice counts, fitting and cutting against a day's records,
// labels, the zoom windows' slices and paging.
#include "playback/SliceCutting.h"

#include "PlaybackTestTime.h"
#include "model/LocalDays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::int64_t At(int hour, int minute, int second = 0)
{
    return LocalTime(2026, 3, 12, hour, minute, second);
}

class SliceCutting : public ::testing::Test {
protected:
    TimeZoneGuard zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
    tagWindowPlayState state;

    void SetUp() override { state.searchDay = static_cast<std::int32_t>(DaysSince2000(At(12, 0))); }
    void Add(std::int64_t begin, std::int64_t end)
    {
        tagWindowRecordFile entry;
        entry.fileId = static_cast<int>(state.recordFiles.size()) + 11;
        entry.recordFile.beginTime = static_cast<std::int32_t>(begin);
        entry.recordFile.endTime = static_cast<std::int32_t>(end);
        state.recordFiles.push_back(entry);
    }
};

TEST(SliceCount, RefusesSpansTheIntervalDoesNotFitOrCutsTooFinely)
{
    struct Case {
        int before, after, interval;
        int tip;
        int slices;
    } const cases[] = {
        {0, 0, 1, 29, 0},                     // the interval is longer than the whole span
        {30, 30, 2, 28, 0},                   // thirty slices
        {10, 10, 1, 0, 20},                   // exactly twenty
        {5, 5, 10, 0, 1},   {2, 1, 2, 0, 2},  // a part slice counts
        {5, 5, 0, 29, 0},                     // an entry without a number: never a division by zero
    };
    for (const Case& c : cases) {
        int slices = -1;
        EXPECT_EQ(CheckSliceCount(c.before, c.after, c.interval, slices), c.tip)
            << c.before << "+" << c.after << "/" << c.interval;
        EXPECT_EQ(slices, c.slices) << c.before << "+" << c.after << "/" << c.interval;
    }
}

TEST(SliceCount, ComboEntriesCountByTheirLeadingNumber)
{
    EXPECT_EQ(LeadingMinutes(L"5Min"), 5);
    EXPECT_EQ(LeadingMinutes(L"30Min"), 30);
    EXPECT_EQ(LeadingMinutes(L"Min"), 0);
    EXPECT_EQ(LeadingMinutes(L""), 0);
}

TEST_F(SliceCutting, FitKeepsCoveredSlicesAndMovesOrCutsTheOthers)
{
    Add(At(10, 0), At(10, 59, 59));
    Add(At(11, 0), At(11, 20, 0));   // continues the first one second after its end
    Add(At(11, 10), At(11, 40, 0));  // overlaps the second: continues it too
    Add(At(12, 0), At(12, 30, 0));   // after a gap
    struct Case {
        std::int64_t s, e;
        int result;
        std::int64_t fittedS, fittedE;
    } const cases[] = {
        {At(10, 10), At(10, 19, 59), 1, At(10, 10), At(10, 19, 59)},
        {At(9, 50), At(9, 59, 59), 1, At(10, 0), At(10, 9, 59)},      // gap: moved, length kept
        {At(10, 55), At(11, 4, 59), 1, At(10, 55), At(11, 4, 59)},    // next record touches
        {At(11, 15), At(11, 34, 59), 1, At(11, 15), At(11, 34, 59)},  // overlapping record
        {At(11, 35), At(11, 54, 59), 0, At(11, 35), At(11, 40, 0)},   // cut at the last of the run
        {At(12, 25), At(12, 34, 59), 0, At(12, 25), At(12, 30, 0)},
        {At(12, 40), At(12, 49, 59), -1, At(12, 40), At(12, 49, 59)},  // nothing later
    };
    for (const Case& c : cases) {
        std::int64_t s = c.s;
        std::int64_t e = c.e;
        EXPECT_EQ(FitSlice(state, s, e), c.result) << SliceTimeLabel(c.s);
        EXPECT_EQ(s, c.fittedS) << SliceTimeLabel(c.s);
        if (c.result != -1) {
            EXPECT_EQ(e, c.fittedE) << SliceTimeLabel(c.s);
        }
    }
}

TEST_F(SliceCutting, CuttingFollowsTheRecordsAndStopsAtTheSpansEnd)
{
    Add(At(11, 50), At(11, 59, 59));
    Add(At(12, 5), At(13, 0));
    SliceTable table;
    table[19] = {1, 2};
    // 11:45..12:12 in five-minute slices: the first moves to 11:50, the gap after 11:59:59 moves
    // the third to 12:05, and the last stops at the span's end.
    const int count = CutSlices(state, At(11, 45), At(12, 12), 5 * 60, table);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(table[0].begin, At(11, 50));
    EXPECT_EQ(table[0].end, At(11, 54, 59));
    EXPECT_EQ(table[1].begin, At(11, 55));
    EXPECT_EQ(table[1].end, At(11, 59, 59));
    EXPECT_EQ(table[2].begin, At(12, 5));
    EXPECT_EQ(table[2].end, At(12, 9, 59));
    EXPECT_EQ(table[3].begin, At(12, 10));
    EXPECT_EQ(table[3].end, At(12, 12));
    EXPECT_EQ(table[19].begin, 0) << "the table starts empty";

    // A slice moved over a gap keeps its length only up to the span's end.
    ASSERT_EQ(CutSlices(state, At(12, 0), At(12, 7), 5 * 60, table), 1);
    EXPECT_EQ(table[0].begin, At(12, 5));
    EXPECT_EQ(table[0].end, At(12, 7));
}

TEST_F(SliceCutting, OneRecordOverTheDayGivesEvenSlicesAndNoRecordNone)
{
    SliceTable table;
    EXPECT_EQ(CutSlices(state, At(11, 55), At(12, 5), 10 * 60, table), 0);
    Add(At(0, 0), At(23, 59, 59));
    ASSERT_EQ(CutSlices(state, At(11, 55), At(12, 5), 10 * 60, table), 1);
    EXPECT_EQ(table[0].begin, At(11, 55));
    EXPECT_EQ(table[0].end, At(12, 4, 59));
    EXPECT_EQ(SliceTimeLabel(table[0].begin), L"11:55:00");
    EXPECT_EQ(CutSlices(state, At(11, 50), At(12, 10), 60, table), 20);
    EXPECT_EQ(table[19].begin, At(12, 9));
}

TEST(SliceLabels, NumbersHaveTwoDigits)
{
    EXPECT_EQ(SliceNumberLabel(3, 12), L"03/12");
    EXPECT_EQ(SliceNumberLabel(1, 1), L"01/01");
    EXPECT_EQ(SliceNumberLabel(20, 20), L"20/20");
}

TEST(SliceZoom, PlaybackKeepsThreeSlicesAtTheEndsAClickCentresTheSlice)
{
    using Triple = std::array<int, 3>;
    EXPECT_EQ(ZoomSlicesForPlayback(0), (Triple{0, 1, 2}));
    EXPECT_EQ(ZoomSlicesForPlayback(5), (Triple{4, 5, 6}));
    EXPECT_EQ(ZoomSlicesForPlayback(19), (Triple{17, 18, 19}));
    EXPECT_EQ(ZoomSlicesForClick(0), (Triple{-1, 0, 1}));
    EXPECT_EQ(ZoomSlicesForClick(19), (Triple{18, 19, 20}));
}

TEST(SlicePaging, ASliceOutsideTheVisibleEightBecomesTheirFirstOrLast)
{
    EXPECT_EQ(FirstVisibleShowing(8, 0), 1) << "the ninth becomes the last visible";
    EXPECT_EQ(FirstVisibleShowing(7, 0), 0);
    EXPECT_EQ(FirstVisibleShowing(2, 5), 2);
    EXPECT_EQ(FirstVisibleShowing(19, 0), 12);
}

}  // namespace
