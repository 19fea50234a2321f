#pragma once
// The download page's queue: every record file of its last search and those of earlier searches
// still queued or downloading, each with its key, its download state and the path it was queued
// with; and the pure operations the page and its transfers read and change it by. GUI thread only.

#include "WindowPlayState.h"

#include <cstdint>
#include <functional>
#include <vector>

enum DownloadItemState : std::int32_t {
    kDownloadIdle = 1,
    kDownloadQueued = 2,    // "In list"
    kDownloadRunning = 3,   // "In download"
    kDownloadFinished = 4,  // "Finish"
};

// What GetDownloadQueueState sums the queue up as.
enum DownloadQueueSummary : int {
    kQueueIdle = 1,         // empty, or nothing queued or running and not all finished
    kQueueDownloading = 2,  // a file is being downloaded
    kQueueAllFinished = 3,
    kQueueWaiting = 4,  // files are queued, none running
};

constexpr std::size_t kSavePathChars = 256;  // 255 characters and the terminating zero

struct tagDownloadItem {
    std::int32_t channel = 0;
    char deviceId[32] = {};
    std::uint32_t key = 0;
    std::int32_t timelineLevel = -1;
    std::int32_t state = kDownloadIdle;
    wchar_t savePath[kSavePathChars] = {};
    tagRecordFile recordFile{};
    // KB of the file that arrived since its download started.
    std::int64_t receivedKb = 0;
};

struct tagDownloadQueue {
    std::int32_t channel = 0;
    char deviceId[32] = {};
    std::int32_t searchDay = -1;
    std::vector<tagDownloadItem> items;
};

// The day bar's level of a record type: alarm over motion over normal over card; -1 never shows.
int DownloadTimelineLevel(int recordType);

int GetDownloadQueueState(const tagDownloadQueue& queue);
int FindDownloadItem(const tagDownloadQueue& queue, std::uint32_t key, tagDownloadItem& out);
int GetDownloadItemState(const tagDownloadQueue& queue, std::uint32_t key);
// 1 set; -1 no item has the key; -2 the path does not fit savePath (nothing is changed then).
int SetDownloadItemState(const wchar_t* path, tagDownloadQueue& queue, std::uint32_t key, int state);
// Only ever narrows: a later begin and an earlier end are taken, anything else is left.
void NarrowDownloadItemTimes(tagDownloadQueue& queue, std::uint32_t key, std::int64_t begin, std::int64_t end);
// The highest-level item whose record covers t's time of day on the item's day of reference.
int FindDownloadItemAtTime(const tagDownloadQueue& queue, std::int64_t t, tagDownloadItem& out);
int GetFirstDownloadItemTime(const tagDownloadQueue& queue, std::int64_t& out);
// The searched day's minutes, each the highest level of the records covering it; only what lies
// on the searched day is painted.
void BuildDownloadDayTimeline(const tagDownloadQueue& queue, DayTimeline& out);
void RemoveIdleDownloadItems(tagDownloadQueue& queue);
void EmptyDownloadQueue(tagDownloadQueue& queue);
// Adds one reply's records (a key drawn for each, also for one dropped for ending before
// lowerBound), then orders the whole queue by begin and keeps one of each record; a queued or
// running copy hands its state, key and path to the copy that stays.
void MergeSearchRecords(tagDownloadQueue& queue, int channel, const char* deviceId,
                        const std::vector<tagRecordFile>& records, std::uint32_t lowerBound,
                        const std::function<std::uint32_t()>& nextKey);
// Nothing when no item has the key.
void SetDownloadItemReceived(tagDownloadQueue& queue, std::uint32_t key, std::int64_t kilobytes);
// KB still to come of the record files queued or downloading: what a download received is no
// longer pending.
std::int64_t PendingDownloadKilobytes(const tagDownloadQueue& queue);
// Whether a record has footage between the two times (seconds since 1970): one that only touches
// the span at its begin or end has none.
bool HasFootageBetween(const tagRecordFile& record, std::int64_t begin, std::int64_t end);
