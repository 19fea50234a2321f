/*
 * Reads and changes a download queue passed in by reference and keeps no state of its own.
 * MergeSearchRecords fills the queue, ordered by begin and with one copy of each record; the page
 * and its transfers then reach an item by its key to change its state, path, times or received
 * size. Queued and running items outlive a new search and RemoveIdleDownloadItems, so the queue
 * can hold records of other days than searchDay. The functions that work on the searched day
 * therefore check each record against it, and yield nothing while searchDay is -1.
 */
#include "DownloadQueue.h"

#include "model/LocalDays.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <ctime>

namespace {

std::int64_t DayOf(std::uint32_t time)
{
    return DaysSince2000(time);
}

// The local date of one time with the time of day of another; -1 when either has no local form.
std::int64_t DateWithTimeOf(std::int64_t date, std::int64_t timeOfDay)
{
    std::tm day{};
    std::tm of{};
    if (!PlatformLocalTime(static_cast<std::time_t>(date), &day) ||
        !PlatformLocalTime(static_cast<std::time_t>(timeOfDay), &of))
        return -1;
    day.tm_hour = of.tm_hour;
    day.tm_min = of.tm_min;
    day.tm_sec = of.tm_sec;
    // -1 lets the C library work out whether daylight saving applies on the combined date. The two
    // times may lie on different sides of a clock change, so neither one's flag can be reused.
    day.tm_isdst = -1;
    return PlatformMkTime(&day);
}

int MinuteOfDay(std::uint32_t time)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return -1;
    // 01:30 gives 90, so a result lies in 0 to 1439 and -1 cannot be mistaken for a minute.
    return local.tm_hour * 60 + local.tm_min;
}

// The pointer leads into the items vector: it is good only until an item is added or removed, so
// callers use it at once and do not keep it.
tagDownloadItem* FindByKey(tagDownloadQueue& queue, std::uint32_t key)
{
    for (tagDownloadItem& item : queue.items)
        if (item.key == key)
            return &item;
    return nullptr;
}

const tagDownloadItem* FindByKey(const tagDownloadQueue& queue, std::uint32_t key)
{
    // The cast only shares the search loop; nothing is written, and the result is const again for
    // the caller.
    return FindByKey(const_cast<tagDownloadQueue&>(queue), key);
}

// Compares at most size characters, so an array filled to its last byte without a terminating zero
// is not read past its end.
bool SameText(const char* a, const char* b, std::size_t size)
{
    return std::strncmp(a, b, size) == 0;
}

// Tells whether two items stand for the same recording. Key and state are left out on purpose: a
// repeated search draws new keys for records already in the queue, and comparing keys would keep
// every repetition.
bool SameRecord(const tagDownloadItem& a, const tagDownloadItem& b)
{
    const tagRecordFile& x = a.recordFile;
    const tagRecordFile& y = b.recordFile;
    return x.beginTime == y.beginTime && x.endTime == y.endTime && x.source == y.source &&
           x.recordType == y.recordType && x.fileLength == y.fileLength &&
           SameText(x.vendorCode, y.vendorCode, sizeof x.vendorCode) && a.channel == b.channel &&
           SameText(a.deviceId, b.deviceId, sizeof a.deviceId);
}

bool Pending(int state)
{
    return state == kDownloadQueued || state == kDownloadRunning;
}

}  // namespace

// The result is a rank, not the type itself: type 6 gets 3 and so wins over type 5 with 2. Where
// records overlap, the higher rank is found and painted.
int DownloadTimelineLevel(int recordType)
{
    switch (recordType) {
    case 2:
        return 5;
    case 3:
        return 4;
    case 6:
        return 3;
    case 5:
        return 2;
    default:
        return -1;
    }
}

int GetDownloadQueueState(const tagDownloadQueue& queue)
{
    // Needed before the loop, as allFinished starts out true and an empty queue would be reported
    // as all finished.
    if (queue.items.empty())
        return kQueueIdle;
    bool queued = false;
    bool allFinished = true;
    for (const tagDownloadItem& item : queue.items) {
        // One running item decides the result whatever the others are. Without one, a queued item
        // comes next; one finished and one idle item together give kQueueIdle.
        if (item.state == kDownloadRunning)
            return kQueueDownloading;
        queued = queued || item.state == kDownloadQueued;
        allFinished = allFinished && item.state == kDownloadFinished;
    }
    if (queued)
        return kQueueWaiting;
    return allFinished ? kQueueAllFinished : kQueueIdle;
}

int FindDownloadItem(const tagDownloadQueue& queue, std::uint32_t key, tagDownloadItem& out)
{
    const tagDownloadItem* item = FindByKey(queue, key);
    if (item == nullptr)
        return -1;
    // The caller gets a copy: later changes to the queue do not show in it, and changing it does
    // not touch the queue. Without a match, out keeps what it held.
    out = *item;
    return 1;
}

int GetDownloadItemState(const tagDownloadQueue& queue, std::uint32_t key)
{
    const tagDownloadItem* item = FindByKey(queue, key);
    return item != nullptr ? item->state : -1;
}

int SetDownloadItemState(const wchar_t* path, tagDownloadQueue& queue, std::uint32_t key, int state)
{
    tagDownloadItem* item = FindByKey(queue, key);
    if (item == nullptr)
        return -1;
    // A null path changes the state alone and keeps the path the item was queued with.
    if (path != nullptr) {
        const std::size_t length = std::wcslen(path);
        // Checked before anything is written, so that -2 leaves path and state as they were. 255
        // characters still fit with their zero; 256 are refused.
        if (length >= kSavePathChars)
            return -2;
        std::wmemcpy(item->savePath, path, length + 1);
    }
    item->state = state;
    return 1;
}

void NarrowDownloadItemTimes(tagDownloadQueue& queue, std::uint32_t key, std::int64_t begin, std::int64_t end)
{
    tagDownloadItem* item = FindByKey(queue, key);
    if (item == nullptr)
        return;
    // Compared in 64 bits, since the record's times are read as unsigned 32-bit seconds. The cast
    // through uint32_t stores the same bit pattern in the signed field.
    if (begin > static_cast<std::int64_t>(RecordBegin(item->recordFile)))
        item->recordFile.beginTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(begin));
    if (end < static_cast<std::int64_t>(RecordEnd(item->recordFile)))
        item->recordFile.endTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(end));
}

// Only t's time of day counts; its date is replaced by one taken from the record. Of several
// records covering that moment the highest level wins.
int FindDownloadItemAtTime(const tagDownloadQueue& queue, std::int64_t t, tagDownloadItem& out)
{
    if (queue.searchDay == -1)
        return -1;
    int bestLevel = -1;
    for (const tagDownloadItem& item : queue.items) {
        const std::uint32_t begin = RecordBegin(item.recordFile);
        const std::uint32_t end = RecordEnd(item.recordFile);
        // A record running over midnight into the searched day is measured on its end date. With
        // one from 23:50 to 00:20, a t of 00:10 becomes 00:10 of the second day and is found; on
        // the begin date it would lie before the record.
        const bool endDate = DayOf(begin) < queue.searchDay && DayOf(end) == queue.searchDay;
        const std::int64_t o = DateWithTimeOf(endDate ? end : begin, t);
        // With bestLevel starting at -1, records of level -1 never match. Among equal levels the
        // item nearest the front stays, as a later one must be strictly higher.
        if (o < 0 || o < begin || o > end || item.timelineLevel <= bestLevel)
            continue;
        out = item;
        bestLevel = item.timelineLevel;
    }
    return bestLevel > -1 ? 1 : -1;
}

int GetFirstDownloadItemTime(const tagDownloadQueue& queue, std::int64_t& out)
{
    if (queue.searchDay == -1 || queue.items.empty())
        return -1;
    const tagDownloadItem* first = &queue.items.front();
    // Looks through all items instead of relying on their order. Of several with the same earliest
    // begin the last is taken, and its end decides the midnight case below.
    for (const tagDownloadItem& item : queue.items)
        if (RecordBegin(item.recordFile) <= RecordBegin(first->recordFile))
            first = &item;
    const std::uint32_t begin = RecordBegin(first->recordFile);
    const std::uint32_t end = RecordEnd(first->recordFile);
    // A first record that began the day before counts from the searched day's midnight, because
    // its earlier part is not on that day. Should the local time be unavailable, the record's own
    // begin is given instead.
    if (DayOf(begin) < queue.searchDay && DayOf(end) == queue.searchDay) {
        std::tm local{};
        if (PlatformLocalTime(static_cast<std::time_t>(end), &local)) {
            local.tm_hour = 0;
            local.tm_min = 0;
            local.tm_sec = 0;
            local.tm_isdst = -1;
            out = PlatformMkTime(&local);
            return 1;
        }
    }
    out = begin;
    return 1;
}

// Raises minutes in out and never clears them, so levels the caller left there survive where they
// are higher.
void BuildDownloadDayTimeline(const tagDownloadQueue& queue, DayTimeline& out)
{
    if (queue.searchDay == -1)
        return;
    for (const tagDownloadItem& item : queue.items) {
        const std::uint32_t begin = RecordBegin(item.recordFile);
        const std::uint32_t end = RecordEnd(item.recordFile);
        const std::int64_t b = DayOf(begin);
        const std::int64_t e = DayOf(end);
        // Files queued from another day's search have no place on this day's bar.
        if (b > queue.searchDay || e < queue.searchDay)
            continue;
        // What reaches beyond the searched day is cut at its edges: a record from 23:50 the
        // evening before to 00:20 paints minutes 0 to 20. The last minute is included even if the
        // record ends at its first second.
        const int first = b < queue.searchDay ? 0 : MinuteOfDay(begin);
        const int last = e > queue.searchDay ? kDayMinutes - 1 : MinuteOfDay(end);
        // first can exceed last when the clocks were set back during the record; such a record is
        // not painted.
        if (first < 0 || last < 0 || first > last || item.timelineLevel <= 0)
            continue;
        const auto level = static_cast<std::uint8_t>(std::min(item.timelineLevel, 255));
        for (int m = first; m <= last; ++m)
            out[static_cast<std::size_t>(m)] = std::max(out[static_cast<std::size_t>(m)], level);
    }
}

void RemoveIdleDownloadItems(tagDownloadQueue& queue)
{
    // Finished items go along with the idle ones; just queued and running items stay.
    std::erase_if(queue.items, [](const tagDownloadItem& item) { return !Pending(item.state); });
}

void EmptyDownloadQueue(tagDownloadQueue& queue)
{
    // Drops queued and running items too, while channel, device and searched day stay set.
    queue.items.clear();
}

void MergeSearchRecords(tagDownloadQueue& queue, int channel, const char* deviceId,
                        const std::vector<tagRecordFile>& records, std::uint32_t lowerBound,
                        const std::function<std::uint32_t()>& nextKey)
{
    // The old items come first, so a record found again keeps its place, key and state. Until the
    // end queue.items is moved out, so nextKey must not look into it.
    std::vector<tagDownloadItem> all = std::move(queue.items);
    if (!records.empty()) {
        queue.channel = channel;
        // Cleared first so that at most 31 characters are followed by a zero. A null deviceId
        // leaves an empty one.
        std::memset(queue.deviceId, 0, sizeof queue.deviceId);
        if (deviceId != nullptr)
            std::memcpy(queue.deviceId, deviceId, strnlen(deviceId, sizeof queue.deviceId - 1));
        for (const tagRecordFile& record : records) {
            tagDownloadItem item;
            item.channel = channel;
            std::memcpy(item.deviceId, queue.deviceId, sizeof item.deviceId);
            item.key = nextKey();
            item.timelineLevel = DownloadTimelineLevel(record.recordType);
            item.recordFile = record;
            if (RecordEnd(record) >= lowerBound)
                all.push_back(item);
        }
    }
    std::vector<tagDownloadItem> placed;
    placed.reserve(all.size());
    for (tagDownloadItem& item : all) {
        auto same = std::find_if(placed.begin(), placed.end(),
                                 [&](const tagDownloadItem& other) { return SameRecord(other, item); });
        if (same != placed.end()) {
            // The copy already placed stays, but a download in progress must not be lost with the
            // one dropped. The key moves along because the transfer finds its item by it.
            if (Pending(item.state) && same->state == kDownloadIdle) {
                same->state = item.state;
                same->key = item.key;
                same->receivedKb = item.receivedKb;
                std::wmemcpy(same->savePath, item.savePath, kSavePathChars);
            }
            continue;
        }
        // placed is sorted at every step, which this search relies on. upper_bound puts an item
        // behind those with an equal begin, so equal ones keep their order.
        auto after = std::upper_bound(
            placed.begin(), placed.end(), RecordBegin(item.recordFile),
            [](std::uint32_t begin, const tagDownloadItem& other) { return begin < RecordBegin(other.recordFile); });
        placed.insert(after, item);
    }
    queue.items = std::move(placed);
}

void SetDownloadItemReceived(tagDownloadQueue& queue, std::uint32_t key, std::int64_t kilobytes)
{
    // Takes the total received so far, not an increase: a second call replaces the first figure.
    if (tagDownloadItem* item = FindByKey(queue, key))
        item->receivedKb = kilobytes;
}

std::int64_t PendingDownloadKilobytes(const tagDownloadQueue& queue)
{
    std::int64_t total = 0;
    for (const tagDownloadItem& item : queue.items) {
        if (item.state == kDownloadQueued)
            total += item.recordFile.fileLength;
        else if (item.state == kDownloadRunning)
            total += std::max<std::int64_t>(item.recordFile.fileLength - item.receivedKb, 0);
    }
    return total;
}

bool HasFootageBetween(const tagRecordFile& record, std::int64_t begin, std::int64_t end)
{
    // Strictly less, so a record from 100 to 200 has nothing in the span 200 to 300. An empty or
    // reversed span gives false as well.
    return std::max<std::int64_t>(RecordBegin(record), begin) < std::min<std::int64_t>(RecordEnd(record), end);
}
