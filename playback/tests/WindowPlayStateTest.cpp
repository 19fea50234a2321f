/*
 * Checks how a pane's list of recorded files is searched and drawn for one day: which record holds
 * a time, which one follows, where play would start and which type marks a minute. The fixture
 * pins the time zone and makes 10 June 2026 the searched day; tests then add records to the shared
 * state and run the look-ups on it. A look-up reports its result through the return value and
 * fills a record or time of the caller, so several tests preload that output to see that a miss
 * leaves it alone.
 */
#include "playback/WindowPlayState.h"

#include "PlaybackTestTime.h"
#include "model/LocalDays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Times are narrowed to 32-bit seconds here, so a test time has to fit an int32, as the June 2026
// ones do.
tagWindowRecordFile Entry(int fileId, std::int64_t begin, std::int64_t end, int typeCode)
{
    tagWindowRecordFile entry;
    entry.fileId = fileId;
    entry.typeCode = typeCode;
    entry.recordFile.beginTime = static_cast<std::int32_t>(begin);
    entry.recordFile.endTime = static_cast<std::int32_t>(end);
    return entry;
}

// Day D is 2026-06-10; its neighbours are the 9th and the 11th.
class WindowPlayStateTest : public ::testing::Test {
protected:
    // As a member it takes effect before SetUp runs, so the day count there and every At() of a
    // test use the same local time.
    TimeZoneGuard zone{kCentralEurope};
    tagWindowPlayState state;

    void SetUp() override { state.searchDay = static_cast<std::int32_t>(DaysSince2000(At(12, 0))); }

    static std::int64_t At(int hour, int minute, int second = 0, int day = 10)
    {
        return LocalTime(2026, 6, day, hour, minute, second);
    }
    void Add(int fileId, std::int64_t begin, std::int64_t end, int typeCode = 1)
    {
        state.recordFiles.push_back(Entry(fileId, begin, end, typeCode));
    }
    DayTimeline Timeline() const
    {
        DayTimeline timeline;
        // 99 is a value no test expects, so a minute that BuildDayTimeline fails to write shows up
        // instead of passing as an empty 0.
        timeline.fill(99);
        state.BuildDayTimeline(timeline);
        return timeline;
    }
};

TEST_F(WindowPlayStateTest, NewStateHoldsTheValuesOfAnEmptyPane)
{
    // A separate object is needed because SetUp has already changed searchDay in the fixture's
    // state.
    tagWindowPlayState fresh;
    EXPECT_EQ(fresh.playState, kPlayIdle);
    EXPECT_EQ(fresh.speedStep, kSpeedNormal);
    EXPECT_EQ(fresh.playerKind, -1);
    EXPECT_EQ(fresh.playerChannel, -1);
    EXPECT_EQ(fresh.fileIndexReady.load(), 0);
    EXPECT_TRUE(fresh.recordFiles.empty());
}

TEST_F(WindowPlayStateTest, TimelinePaintsTheGreatestTypeOfEachMinuteAcrossMidnight)
{
    struct Case {
        const char* what;
        std::int64_t begin, end;
        int type;
        int first, last;  // painted minutes, -1 none
    };
    // The minute in which a record ends is painted too: an end at 00:20 paints minutes 0 to 20.
    // Minutes count from midnight, so 23:40 is 23 * 60 + 40 = 1420, and 08:15:10 to 08:15:50 is
    // the single minute 8 * 60 + 15 = 495. What lies outside the searched day is cut off at 0 and
    // 1439.
    const Case cases[] = {
        {"from the day before", At(23, 50, 0, 9), At(0, 20), 3, 0, 20},
        {"into the next day", At(23, 40), At(0, 10, 0, 11), 3, 1420, 1439},
        {"across the whole day", At(23, 0, 0, 9), At(1, 0, 0, 11), 2, 0, 1439},
        {"wholly the day before", At(10, 0, 0, 9), At(11, 0, 0, 9), 5, -1, -1},
        {"wholly the day after", At(10, 0, 0, 11), At(11, 0, 0, 11), 5, -1, -1},
        {"ends before it begins", At(10, 30), At(10, 0), 5, -1, -1},
        {"one minute", At(8, 15, 10), At(8, 15, 50), 4, 495, 495},
    };
    for (const Case& c : cases) {
        state.recordFiles.clear();
        Add(1, c.begin, c.end, c.type);
        const DayTimeline timeline = Timeline();
        for (int m = 0; m < kDayMinutes; ++m) {
            const bool painted = c.first >= 0 && m >= c.first && m <= c.last;
            ASSERT_EQ(timeline[static_cast<std::size_t>(m)], painted ? c.type : 0) << c.what << " minute " << m;
        }
    }
}

TEST_F(WindowPlayStateTest, OverlapsShowTheGreaterTypeWhicheverComesFirst)
{
    for (bool externalFirst : {false, true}) {
        state.recordFiles.clear();
        const int a = externalFirst ? 5 : 4;
        const int b = externalFirst ? 4 : 5;
        Add(1, At(9, 0), At(9, 30), a);
        Add(2, At(9, 20), At(9, 50), b);
        const DayTimeline timeline = Timeline();
        // The four samples are 09:10 in the first record only, 09:25 in both, 09:45 in the second
        // only, and 09:51, the first minute after the inclusive end minute 09:50.
        EXPECT_EQ(timeline[9 * 60 + 10], a);
        EXPECT_EQ(timeline[9 * 60 + 25], 5);
        EXPECT_EQ(timeline[9 * 60 + 45], b);
        EXPECT_EQ(timeline[9 * 60 + 51], 0);
    }
}

TEST_F(WindowPlayStateTest, EmptyListOrDayBefore2000FindsNothing)
{
    // The values 77 and 5 are markers: the failing calls must return -1 without writing to either
    // output.
    tagWindowRecordFile out = Entry(77, 1, 2, 1);
    std::int64_t first = 5;
    EXPECT_EQ(FindWindowRecordFileOrFirst(state, 3, out), -1);
    EXPECT_EQ(state.GetFirstFileTime(first), -1);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(out.fileId, 77);
    for (std::uint8_t minute : Timeline())
        ASSERT_EQ(minute, 0);

    Add(1, At(9, 0), At(10, 0), 3);
    // The list is no longer empty, so this time the misses come from the day. The timeline must
    // still be cleared to 0 rather than left as it was.
    state.searchDay = -1;
    std::int64_t t = At(9, 30);
    EXPECT_EQ(state.FindFileAt(t, out, false), -1);
    EXPECT_EQ(state.FindFileStartingFrom(t, out, false), -1);
    EXPECT_EQ(FindFileAtOrAfter(t, state, out, false), -1);
    EXPECT_EQ(state.GetFirstFileTime(first), -1);
    for (std::uint8_t minute : Timeline())
        ASSERT_EQ(minute, 0);
}

TEST_F(WindowPlayStateTest, LookUpByFileIdOrFirst)
{
    Add(21, At(9, 0), At(10, 0));
    Add(22, At(11, 0), At(12, 0));
    tagWindowRecordFile out;
    EXPECT_EQ(FindWindowRecordFile(state, 22, out), 1);
    EXPECT_EQ(out.fileId, 22);
    out.fileId = 0;
    EXPECT_EQ(FindWindowRecordFile(state, 23, out), -1);
    EXPECT_EQ(out.fileId, 0);
    // Id 23 is missing, so the first entry, 21, is delivered with the same return value as a hit.
    // A caller that must know whether its own id was found has to compare out.fileId.
    EXPECT_EQ(FindWindowRecordFileOrFirst(state, 23, out), 1);
    EXPECT_EQ(out.fileId, 21);
}

TEST_F(WindowPlayStateTest, TimeOfDayLookUps)
{
    Add(1, At(23, 30, 0, 9), At(0, 40), 1);  // began the day before
    Add(2, At(8, 0), At(9, 0), 4);
    Add(3, At(10, 0), At(11, 0), 5);
    struct Case {
        const char* what;
        std::int64_t time;
        bool absolute;
        int atOrAfter;
        std::int64_t startAt;  // where FindFileAtOrAfter starts playing
        int at;
        int startingFrom;
    };
    // At 08:30 record 2 holds the time, while FindFileStartingFrom skips it and gives 3, the next
    // to begin. At 09:30 no record holds the time, so FindFileAtOrAfter gives 3 and moves the time
    // to 10:00. An absolute 08:30 on the 3rd lies before all records, so the earliest beginning,
    // 23:30 on the 9th, wins.
    const Case cases[] = {
        {"inside a record", At(8, 30), false, 2, At(8, 30), 2, 3},
        {"between two records", At(9, 30), false, 3, At(10, 0), -1, 3},
        {"after the last", At(11, 30), false, -1, At(11, 30), -1, -1},
        {"inside the record of the day before", At(0, 10), false, 1, At(0, 10), 1, 2},
        // A time of another day is taken by its time of day unless it is absolute.
        {"time of day of another date", At(8, 30, 0, 3), false, 2, At(8, 30), 2, 3},
        {"absolute time of another date", At(8, 30, 0, 3), true, 1, At(23, 30, 0, 9), -1, 1},
    };
    for (const Case& c : cases) {
        tagWindowRecordFile out;
        // FindFileAtOrAfter rewrites the time it is given, so it works on a copy and the later
        // calls still see the case's own time.
        std::int64_t t = c.time;
        const int result = FindFileAtOrAfter(t, state, out, c.absolute);
        EXPECT_EQ(result == 1 ? out.fileId : -1, c.atOrAfter) << c.what;
        EXPECT_EQ(t, c.startAt) << c.what;
        // The return values of the next two look-ups are not read; a miss is recognised by this -1
        // still standing in the record.
        out.fileId = -1;
        state.FindFileAt(c.time, out, c.absolute);
        EXPECT_EQ(out.fileId, c.at) << c.what;
        out.fileId = -1;
        state.FindFileStartingFrom(c.time, out, c.absolute);
        EXPECT_EQ(out.fileId, c.startingFrom) << c.what;
    }
}

TEST_F(WindowPlayStateTest, AtOrAfterPrefersTheHigherTypeOnlyOverAnEarlierChoice)
{
    // A later record is chosen first; the record that holds the time replaces it only when its
    // type is higher.
    Add(1, At(10, 0), At(11, 0), 5);
    // 09:30 lies inside record 2, but record 1 comes first in the list and its type 5 beats type
    // 1. Record 1 therefore stays chosen and the time moves on to its beginning at 10:00.
    Add(2, At(9, 0), At(10, 30), 1);
    tagWindowRecordFile out;
    std::int64_t t = At(9, 30);
    ASSERT_EQ(FindFileAtOrAfter(t, state, out, false), 1);
    EXPECT_EQ(out.fileId, 1);
    EXPECT_EQ(t, At(10, 0));

    // With the types exchanged, record 2 outranks the earlier choice, and as it holds 09:30 the
    // time stays where it is.
    state.recordFiles[1].typeCode = 5;
    state.recordFiles[0].typeCode = 1;
    t = At(9, 30);
    ASSERT_EQ(FindFileAtOrAfter(t, state, out, false), 1);
    EXPECT_EQ(out.fileId, 2);
    EXPECT_EQ(t, At(9, 30));
}

TEST_F(WindowPlayStateTest, FirstFileTimeMovesARecordOfTheDayBeforeToMidnight)
{
    std::int64_t first = 0;
    Add(1, At(8, 0), At(9, 0));
    // Added second though it begins earlier: the result is the smallest beginning, not that of the
    // first entry.
    Add(2, At(7, 0), At(7, 30));
    ASSERT_EQ(state.GetFirstFileTime(first), 1);
    EXPECT_EQ(first, At(7, 0));

    Add(3, At(23, 30, 0, 9), At(0, 40));
    ASSERT_EQ(state.GetFirstFileTime(first), 1);
    EXPECT_EQ(first, At(0, 0));
}

TEST_F(WindowPlayStateTest, PercentArithmetic)
{
    // With a length of 100 seconds, one second is one percent, so the expected numbers can be read
    // straight off the times.
    Add(1, At(10, 0), At(10, 1, 40));  // 100 seconds
    Add(2, At(12, 0), At(12, 0));      // no length
    struct Case {
        int fileId;
        std::int64_t time;
        int percent;
    };
    // Times outside the record are held to 0 and 100. Record 2 has no length to divide by: up to
    // its beginning it gives 0, one second later 100. The unknown id 9 gives 0, which looks the
    // same as the start of a record.
    const Case percents[] = {
        {1, At(9, 0), 0},       {1, At(10, 0), 0}, {1, At(10, 0, 59), 59}, {1, At(10, 1, 40), 100}, {1, At(11, 0), 100},
        {2, At(11, 59, 59), 0}, {2, At(12, 0), 0}, {2, At(12, 0, 1), 100}, {9, At(10, 0, 50), 0},
    };
    for (const Case& c : percents)
        EXPECT_EQ(GetFilePercent(state, c.fileId, c.time), c.percent) << c.fileId << " " << c.time;

    std::int64_t out = 0;
    // Success is 0 here, unlike the look-ups above, which return 1.
    EXPECT_EQ(GetFileTimeAtPercent(state, 1, 33, out), 0);
    EXPECT_EQ(out, At(10, 0, 33));
    EXPECT_EQ(GetFileTimeAtPercent(state, 1, 100, out), 0);
    EXPECT_EQ(out, At(10, 1, 40));
    for (int percent : {0, 50, 100}) {
        EXPECT_EQ(GetFileTimeAtPercent(state, 2, percent, out), 0);
        EXPECT_EQ(out, At(12, 0)) << percent;
    }
    out = 7;
    EXPECT_EQ(GetFileTimeAtPercent(state, 9, 50, out), -1);
    EXPECT_EQ(out, 7);
}

TEST_F(WindowPlayStateTest, TypeCodeMapsOfTheTwoPages)
{
    // The two tables differ at types 1 and 6 only: type 1 gives 3 for playback and 1 for slice,
    // type 6 the reverse.
    const int playback[] = {1, 3, 5, 4, 1, 2, 1, 1, 1};  // record types 0..8
    const int slice[] = {1, 1, 5, 4, 1, 2, 3, 1, 1};
    for (int type = 0; type <= 8; ++type) {
        EXPECT_EQ(PlaybackTypeCode(type), playback[type]) << type;
        EXPECT_EQ(SliceTypeCode(type), slice[type]) << type;
    }
}

}  // namespace
