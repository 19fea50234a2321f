#pragma once
// The state of one playback pane and the list of record files its last search found, with the
// look-ups both playback pages share: by file id, by time of day and by percentage, the earliest
// recording of the searched day and the 1440-minute day timeline of the hour-and-minute bar.
// GUI thread only, but for fileIndexReady, which the media player's callback sets.

#include "corvex/Corvex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The record-file item of a search reply, kept whole in every list entry.
using tagRecordFile = LogicRecordFile;

constexpr int kDayMinutes = 1440;
using DayTimeline = std::array<std::uint8_t, kDayMinutes>;

struct tagWindowRecordFile {
    std::int32_t channel = 0;
    char deviceId[32] = {};
    std::int32_t fileId = 0;
    std::int32_t typeCode = 1;  // timeline type 1..5
    tagRecordFile recordFile{};
};

enum WindowPlayStateValue : std::int32_t {
    kPlayIdle = 1,     // no list
    kPlayStopped = 2,  // list loaded, or playing stopped
    kPlayPlaying = 3,
    kPlayPaused = 4,
};

constexpr int kSpeedNormal = 10;
constexpr int kSpeedSlowest = 6;
constexpr int kSpeedFastest = 14;
constexpr int kSpeedFrameStep = 100;

struct tagWindowPlayState {
    std::int32_t windowHandle = 0;
    std::int32_t playState = kPlayIdle;
    std::int32_t channel = 0;
    std::int32_t currentFileId = 0;
    std::int32_t speedStep = kSpeedNormal;
    std::int32_t volumePos = 0;
    std::int64_t pendingSeekTime = 0;
    std::int32_t searchDay = 0;
    std::int32_t playRequestId = 0;
    char deviceId[32] = {};
    std::int32_t soundOn = 0;
    std::int32_t clipRecording = 0;
    std::int32_t clipRequested = 0;
    std::int32_t playerKind = -1;
    std::int32_t playerChannel = -1;
    std::atomic<std::uint8_t> fileIndexReady{0};
    std::int32_t usesPlayer = 0;
    // Where the library last reported the current file's picture (seconds since 1970); a paused
    // device record goes on from there.
    std::int64_t playedTime = 0;
    std::vector<tagWindowRecordFile> recordFiles;

    // The pane is cleared for a new search: empty list, no current file, normal speed.
    void ClearForSearch();

    void BuildDayTimeline(DayTimeline& out) const;
    int FindFileStartingFrom(std::int64_t time, tagWindowRecordFile& out, bool absolute) const;
    int FindFileAt(std::int64_t time, tagWindowRecordFile& out, bool absolute) const;
    int GetFirstFileTime(std::int64_t& out) const;
};

// The timeline type of a record type: the playback page's lists and the slice-analysis list
// order the types differently.
int PlaybackTypeCode(int recordType);
int SliceTypeCode(int recordType);

int FindWindowRecordFile(const tagWindowPlayState& state, int fileId, tagWindowRecordFile& out);
int FindWindowRecordFileOrFirst(const tagWindowPlayState& state, int fileId, tagWindowRecordFile& out);
// The entry that holds the time, else the nearest that starts after it; the time comes back as
// where to start playing the entry (unchanged when none is found).
int FindFileAtOrAfter(std::int64_t& time, const tagWindowPlayState& state, tagWindowRecordFile& out, bool absolute);
// How far a time lies into the record, 0..100; 0 when the list has no such file.
int GetFilePercent(const tagWindowPlayState& state, int fileId, std::int64_t time);
// 0 and the time that lies the percentage into the record; -1 when the list has no such file.
int GetFileTimeAtPercent(const tagWindowPlayState& state, int fileId, int percent, std::int64_t& out);

// Begin and end of an item as the unsigned seconds the device-logic library means.
inline std::uint32_t RecordBegin(const tagRecordFile& item)
{
    return static_cast<std::uint32_t>(item.beginTime);
}
inline std::uint32_t RecordEnd(const tagRecordFile& item)
{
    return static_cast<std::uint32_t>(item.endTime);
}
