/*
 * Tests the queue of downloads for a searched day: merging search replies into it, changing items
 * by key, and reading it back as a state, a pending size, a first time and a bar of 1440 minutes.
 * Most tests fill the fixture's queue through Merge, which draws a key per record and then sets
 * the searched day. That day has to be set before the bar or the first time is read. Items stay
 * sorted by begin time, so the tests can address them by index.
 */
#include "playback/DownloadQueue.h"

#include "PlaybackTestTime.h"
#include "model/LocalDays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fields without a parameter are the same in each record made here, so two calls with equal
// arguments give records that count as duplicates when merged. The times are narrowed to the 32
// bits that the record holds.
tagRecordFile Record(std::int64_t begin, std::int64_t end, int type = 6, int lengthKb = 100, int source = 2)
{
    tagRecordFile record{};
    record.source = static_cast<std::uint8_t>(source);
    record.recordType = static_cast<std::uint8_t>(type);
    record.beginTime = static_cast<std::int32_t>(begin);
    record.endTime = static_cast<std::int32_t>(end);
    record.fileLength = lengthKb;
    std::strcpy(record.vendorCode, "dahua");
    return record;
}

// Day D is 2026-06-10; the keys are drawn from a counter starting at 11.
class DownloadQueueTest : public ::testing::Test {
protected:
    TimeZoneGuard zone{kCentralEurope};
    tagDownloadQueue queue;
    std::uint32_t nextKey = 11;
    // Keys in the order they were drawn, including those whose record was then dropped; the queue
    // alone would not show these.
    std::vector<std::uint32_t> drawn;

    // The day comes last because it is rarely given: At(23, 30, 0, 9) is half past eleven on the
    // evening before day D.
    static std::int64_t At(int hour, int minute, int second = 0, int day = 10)
    {
        return LocalTime(2026, 6, day, hour, minute, second);
    }
    void Merge(const std::vector<tagRecordFile>& records, std::int64_t lowerBound = 0, const char* device = "1001",
               int channel = 2)
    {
        MergeSearchRecords(queue, channel, device, records, static_cast<std::uint32_t>(lowerBound), [this] {
            drawn.push_back(nextKey);
            return nextKey++;
        });
        // Set after each merge, and to day D whatever days the records have, so a test can add
        // files of other days and see them left off the bar.
        queue.searchDay = static_cast<std::int32_t>(DaysSince2000(At(12, 0)));
    }
    DayTimeline Timeline() const
    {
        DayTimeline timeline{};
        BuildDownloadDayTimeline(queue, timeline);
        return timeline;
    }
};

TEST_F(DownloadQueueTest, QueueStateSumsUpTheItems)
{
    // One running item (3) decides the state before a waiting one (2), wherever they stand in the
    // queue. Finished needs every item at 4 and at least one item, so {4, 1, 4} and the empty
    // queue are both idle.
    const struct {
        std::vector<int> states;
        int expected;
    } cases[] = {
        {{}, kQueueIdle},
        {{1, 1}, kQueueIdle},
        {{4, 4, 4}, kQueueAllFinished},
        {{4, 1, 4}, kQueueIdle},
        {{1, 2, 4}, kQueueWaiting},
        {{2, 3, 4}, kQueueDownloading},
        {{4, 2, 3}, kQueueDownloading},
    };
    for (const auto& c : cases) {
        tagDownloadQueue q;
        for (int state : c.states) {
            tagDownloadItem item;
            item.state = state;
            q.items.push_back(item);
        }
        EXPECT_EQ(GetDownloadQueueState(q), c.expected) << ::testing::PrintToString(c.states);
    }
}

TEST_F(DownloadQueueTest, EmptyQueueHasNoFirstTimeAndAnEmptyBar)
{
    std::int64_t first = 0;
    // Asked once before a search day is set and once after it: an empty queue answers -1 either
    // way.
    EXPECT_EQ(GetFirstDownloadItemTime(queue, first), -1);
    queue.searchDay = static_cast<std::int32_t>(DaysSince2000(At(12, 0)));
    EXPECT_EQ(GetFirstDownloadItemTime(queue, first), -1);
    for (std::uint8_t minute : Timeline())
        ASSERT_EQ(minute, 0);
    tagDownloadItem found;
    EXPECT_EQ(FindDownloadItemAtTime(queue, At(10, 0), found), -1);
}

TEST_F(DownloadQueueTest, LookupsByKeyChangeOnlyTheKeyedItem)
{
    Merge({Record(At(10, 0), At(10, 30)), Record(At(11, 0), At(11, 45))});
    ASSERT_EQ(queue.items.size(), 2u);
    const std::uint32_t second = queue.items[1].key;

    // The path is stored together with the state, and 1 means that the key was found.
    EXPECT_EQ(SetDownloadItemState(L"C:\\Download\\admin\\default.dad", queue, second, kDownloadQueued), 1);
    EXPECT_EQ(GetDownloadItemState(queue, second), kDownloadQueued);
    EXPECT_EQ(GetDownloadItemState(queue, queue.items[0].key), kDownloadIdle);
    tagDownloadItem found;
    ASSERT_EQ(FindDownloadItem(queue, second, found), 1);
    EXPECT_STREQ(found.savePath, L"C:\\Download\\admin\\default.dad");

    const std::uint32_t unknown = 999;
    EXPECT_EQ(FindDownloadItem(queue, unknown, found), -1);
    EXPECT_EQ(GetDownloadItemState(queue, unknown), -1);
    EXPECT_EQ(SetDownloadItemState(nullptr, queue, unknown, kDownloadRunning), -1);
    // This function is not asked for a result, so an unknown key shows only in the times staying
    // as they were.
    NarrowDownloadItemTimes(queue, unknown, At(10, 10), At(10, 20));
    EXPECT_EQ(queue.items[0].recordFile.beginTime, At(10, 0));
}

TEST_F(DownloadQueueTest, SavePathLongerThanTheFieldIsRefusedAndNothingChanges)
{
    Merge({Record(At(10, 0), At(10, 30))});
    const std::uint32_t key = queue.items[0].key;
    // The three characters of the drive and 252 letters make 255, which fit with the ending zero;
    // one more is refused with -2. The length has to be checked before anything is written, since
    // the state must stay idle too.
    const std::wstring fits = L"C:\\" + std::wstring(252, L'a');  // 255 characters
    const std::wstring tooLong = fits + L"b";
    EXPECT_EQ(SetDownloadItemState(tooLong.c_str(), queue, key, kDownloadQueued), -2);
    EXPECT_EQ(queue.items[0].state, kDownloadIdle);
    EXPECT_STREQ(queue.items[0].savePath, L"");
    EXPECT_EQ(SetDownloadItemState(fits.c_str(), queue, key, kDownloadQueued), 1);
    EXPECT_EQ(std::wstring(queue.items[0].savePath), fits);
}

TEST_F(DownloadQueueTest, NarrowingOnlyNarrows)
{
    Merge({Record(At(10, 0), At(10, 30))});
    const std::uint32_t key = queue.items[0].key;
    NarrowDownloadItemTimes(queue, key, At(9, 0), At(11, 0));  // wider: nothing
    EXPECT_EQ(queue.items[0].recordFile.beginTime, At(10, 0));
    EXPECT_EQ(queue.items[0].recordFile.endTime, At(10, 30));
    // Each end is judged on its own: 10:15 is later than the begin and is taken, while 11:00 is
    // later than the end and is ignored. The next call does the reverse, so the narrowed begin of
    // 10:15 survives.
    NarrowDownloadItemTimes(queue, key, At(10, 15), At(11, 0));
    EXPECT_EQ(queue.items[0].recordFile.beginTime, At(10, 15));
    EXPECT_EQ(queue.items[0].recordFile.endTime, At(10, 30));
    NarrowDownloadItemTimes(queue, key, At(9, 0), At(10, 20));
    EXPECT_EQ(queue.items[0].recordFile.beginTime, At(10, 15));
    EXPECT_EQ(queue.items[0].recordFile.endTime, At(10, 20));
}

TEST_F(DownloadQueueTest, MergingSortsByBeginAndDrawsAKeyForADroppedRecord)
{
    // Keys follow the reply's order, not the sorted one: 11:00 draws 11, the record ending at 7:59
    // draws 12 and is dropped, and 10:00 draws 13. Sorting then puts key 13 first. The levels also
    // show the mapping from record type: 3 gives 4 and 2 gives 5.
    Merge({Record(At(11, 0), At(11, 45), 2), Record(At(7, 0), At(7, 59)), Record(At(10, 0), At(10, 30), 3)}, At(8, 0));
    EXPECT_EQ(drawn.size(), 3u);  // also for the record ending before the search's begin
    ASSERT_EQ(queue.items.size(), 2u);
    EXPECT_EQ(queue.items[0].recordFile.beginTime, At(10, 0));
    EXPECT_EQ(queue.items[0].key, 13u);
    EXPECT_EQ(queue.items[0].timelineLevel, 4);
    EXPECT_EQ(queue.items[1].key, 11u);
    EXPECT_EQ(queue.items[1].timelineLevel, 5);
    EXPECT_EQ(queue.channel, 2);
    EXPECT_STREQ(queue.deviceId, "1001");
    for (const tagDownloadItem& item : queue.items) {
        EXPECT_EQ(item.state, kDownloadIdle);
        EXPECT_EQ(item.channel, 2);
        EXPECT_STREQ(item.deviceId, "1001");
    }
}

TEST_F(DownloadQueueTest, MergingTheSameReplyTwiceKeepsEachRecordOnceWithItsQueuedState)
{
    const std::vector<tagRecordFile> reply{Record(At(10, 0), At(10, 30)), Record(At(11, 0), At(11, 45))};
    Merge(reply);
    const std::uint32_t queuedKey = queue.items[1].key;
    SetDownloadItemState(L"C:\\d\\admin\\default.dad", queue, queuedKey, kDownloadQueued);
    // A new search drops what is neither queued nor running, then the same records come again.
    RemoveIdleDownloadItems(queue);
    ASSERT_EQ(queue.items.size(), 1u);
    Merge(reply);
    ASSERT_EQ(queue.items.size(), 2u);
    // The second merge draws 13 and 14, but the 11:00 record keeps key 12 from the first merge. A
    // running download is known by its key, so the fresh copy must give way to the queued item.
    EXPECT_EQ(queue.items[1].key, queuedKey);
    EXPECT_EQ(queue.items[1].state, kDownloadQueued);
    EXPECT_EQ(queue.items[0].state, kDownloadIdle);

    // Without the idle items removed, the same reply again adds nothing either.
    Merge(reply);
    EXPECT_EQ(queue.items.size(), 2u);
    EXPECT_EQ(queue.items[1].key, queuedKey);
}

TEST_F(DownloadQueueTest, AQueuedCopyHandsItsStateKeyAndPathToAnIdleOneAlreadyPlaced)
{
    // The duplicate is put straight into the queue with the idle copy in front, an order in which
    // keeping simply the first one would lose the download.
    tagDownloadItem idle;
    idle.key = 50;
    idle.channel = 2;
    std::strcpy(idle.deviceId, "1001");
    idle.recordFile = Record(At(10, 0), At(10, 30));
    tagDownloadItem queued = idle;
    queued.key = 51;
    queued.state = kDownloadRunning;
    std::wcscpy(queued.savePath, L"C:\\d\\admin\\default.dad");
    queue.items = {idle, queued};
    // An empty reply still makes the merge go over the items already in the queue and join equal
    // ones.
    Merge({});
    ASSERT_EQ(queue.items.size(), 1u);
    EXPECT_EQ(queue.items[0].key, 51u);
    EXPECT_EQ(queue.items[0].state, kDownloadRunning);
    EXPECT_STREQ(queue.items[0].savePath, L"C:\\d\\admin\\default.dad");
}

TEST_F(DownloadQueueTest, RecordsDifferingInAnyComparedFieldAreAllKept)
{
    tagRecordFile base = Record(At(10, 0), At(10, 30));
    tagRecordFile otherVendor = base;
    // The vendor text is compared with its case, so Dahua and dahua are two records.
    std::strcpy(otherVendor.vendorCode, "Dahua");
    tagRecordFile otherLength = base;
    otherLength.fileLength = 101;
    tagRecordFile otherSource = base;
    otherSource.source = 3;
    Merge({base, otherVendor, otherLength, otherSource});
    EXPECT_EQ(queue.items.size(), 4u);
    // The record equals base in every field; only the device differs, and that is enough to keep
    // it.
    Merge({base}, 0, "1002");  // another device
    EXPECT_EQ(queue.items.size(), 5u);
    // Equal begins keep the order they were placed in.
    EXPECT_EQ(queue.items[0].key, 11u);
    EXPECT_EQ(queue.items[4].key, 15u);
}

TEST_F(DownloadQueueTest, CrossMidnightRecordsOnTheBarAndAsFirstTime)
{
    // The first record runs from 23:30 the evening before to 0:20, and of it only minutes 0 to 20
    // fall on day D, the end minute included. The second starts at 23:40, which is minute 23 * 60
    // + 40 = 1420, and is cut at 1439.
    Merge({Record(At(23, 30, 0, 9), At(0, 20)), Record(At(23, 40), At(0, 10, 0, 11), 2)});
    const DayTimeline bar = Timeline();
    EXPECT_EQ(bar[0], 3);
    EXPECT_EQ(bar[20], 3);
    EXPECT_EQ(bar[21], 0);
    EXPECT_EQ(bar[1419], 0);
    EXPECT_EQ(bar[1420], 5);
    EXPECT_EQ(bar[1439], 5);
    std::int64_t first = 0;
    ASSERT_EQ(GetFirstDownloadItemTime(queue, first), 1);
    // The earliest record begins the day before, so its begin is moved up to midnight of the
    // searched day.
    EXPECT_EQ(first, At(0, 0));
}

TEST_F(DownloadQueueTest, FilesOfOtherDaysAreNotPaintedOnTheSearchedDay)
{
    // The first record has the higher level but lies two days earlier; painting by time of day
    // alone would wrongly fill minute 615.
    Merge({Record(At(10, 0, 0, 8), At(10, 30, 0, 8), 2), Record(At(12, 0), At(12, 9), 6)});
    const DayTimeline bar = Timeline();
    EXPECT_EQ(bar[10 * 60 + 15], 0);
    EXPECT_EQ(bar[12 * 60 + 5], 3);
}

TEST_F(DownloadQueueTest, FirstTimeTakesTheLaterOfEqualBegins)
{
    Merge({Record(At(9, 0), At(9, 30)), Record(At(9, 0), At(9, 30), 2)});
    std::int64_t first = 0;
    ASSERT_EQ(GetFirstDownloadItemTime(queue, first), 1);
    EXPECT_EQ(first, At(9, 0));
}

TEST_F(DownloadQueueTest, ItemAtTimeTakesTheHighestLevelAndTheEarlierOfEqualLevels)
{
    // Types 6 and 3 have levels 3 and 4, so a motion record wins over the normal one that covers
    // it. At 10:35 three records overlap and two share level 4, so the one from 10:20 is taken; at
    // 10:45 that one has ended and the one from 10:30 follows.
    Merge({Record(At(10, 0), At(11, 0), 6), Record(At(10, 20), At(10, 40), 3), Record(At(10, 30), At(10, 50), 3),
           Record(At(12, 0), At(12, 30), 4), Record(At(23, 30, 0, 9), At(0, 20), 5)});
    const struct {
        std::int64_t t;
        int result;
        std::int64_t begin;
    } cases[] = {
        {At(10, 10), 1, At(10, 0)},   // only the normal record
        {At(10, 35), 1, At(10, 20)},  // two motion records over a normal one: the earlier
        {At(10, 45), 1, At(10, 30)},
        {At(12, 10), -1, 0},                     // a manual record has no level
        {At(0, 10, 0, 3), 1, At(23, 30, 0, 9)},  // any day: the time of day is what counts
        {At(13, 0), -1, 0},
    };
    for (const auto& c : cases) {
        tagDownloadItem found;
        EXPECT_EQ(FindDownloadItemAtTime(queue, c.t, found), c.result) << c.t;
        // The begin is compared only after a hit, as a miss promises nothing about the item passed
        // in.
        if (c.result == 1) {
            EXPECT_EQ(found.recordFile.beginTime, c.begin) << c.t;
        }
    }
}

TEST_F(DownloadQueueTest, PendingSizeCountsQueuedAndRunningFiles)
{
    Merge({Record(At(9, 0), At(9, 30), 6, 700), Record(At(10, 0), At(10, 30), 6, 500),
           Record(At(11, 0), At(11, 30), 6, 300)});
    EXPECT_EQ(PendingDownloadKilobytes(queue), 0);
    queue.items[0].state = kDownloadRunning;
    queue.items[1].state = kDownloadQueued;
    queue.items[2].state = kDownloadFinished;
    // The running 700 and the queued 500 are added; the finished 300 is not.
    EXPECT_EQ(PendingDownloadKilobytes(queue), 1200);
    // Finished items go along with idle ones here, which leaves the queued and the running item.
    // Emptying afterwards removes even these.
    RemoveIdleDownloadItems(queue);
    EXPECT_EQ(queue.items.size(), 2u);
    EmptyDownloadQueue(queue);
    EXPECT_TRUE(queue.items.empty());
}

}  // namespace
