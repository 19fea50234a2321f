/*
 * Answers questions about one pane's list of found recordings: which entry has an id, which holds
 * or follows a time, how far a time lies into an entry and which minutes of the searched day are
 * covered. The look-ups by time first bring the asked time onto the entry's own date with
 * ReferenceTime and then compare it with the entry's begin and end. They and the timeline need
 * searchDay set beforehand and give up when it is negative. Entries found are copied to the
 * caller, so they outlast a later ClearForSearch.
 */
#include "WindowPlayState.h"

#include "model/LocalDays.h"
#include "win/Time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Local midnight of a time's day, with another time of day put in; -1 when it has no local form.
std::int64_t WithTimeOfDay(std::int64_t day, int hour, int minute, int second)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(day), &local))
        return -1;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 makes the conversion work out daylight saving for the new time of day; the flag taken
    // over from the old time could shift the result by an hour.
    local.tm_isdst = -1;
    return PlatformMkTime(&local);
}

struct EntryDays {
    std::int64_t begin;
    std::int64_t end;
};

// Day numbers that can be compared with searchDay, which counts days the same way.
EntryDays DaysOf(const tagWindowRecordFile& entry)
{
    return {DaysSince2000(RecordBegin(entry.recordFile)), DaysSince2000(RecordEnd(entry.recordFile))};
}

// The reference time of an entry: T itself when absolute, else T's time of day on the entry's
// date of reference (its end's date when it began before day D and ends on D, its start's
// otherwise), so that an entry touching day D is always compared on day D.
std::uint32_t ReferenceTime(const tagWindowPlayState& state, const tagWindowRecordFile& entry, std::int64_t time,
                            bool absolute)
{
    if (absolute)
        return static_cast<std::uint32_t>(time);
    std::tm of{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &of))
        return static_cast<std::uint32_t>(time);
    const EntryDays days = DaysOf(entry);
    // For a record from 23:50 on the day before D to 00:20 on D, an asked 00:10 becomes 00:10 on D
    // and lies inside it. Put on the start's date it would lie before the record.
    const bool endDate = days.begin < state.searchDay && days.end == state.searchDay;
    const std::int64_t dateOf = endDate ? RecordEnd(entry.recordFile) : RecordBegin(entry.recordFile);
    const std::int64_t reference = WithTimeOfDay(dateOf, of.tm_hour, of.tm_min, of.tm_sec);
    // A time of day that cannot be put on that date falls back to the asked time unchanged.
    return static_cast<std::uint32_t>(reference < 0 ? time : reference);
}

// Counts from local midnight, so 13:05 gives 785; a time without a local form counts as minute 0.
int RecordMinuteOfDay(std::int64_t time)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return 0;
    return local.tm_hour * 60 + local.tm_min;
}

// The pointer leads into recordFiles and holds only until that list changes.
const tagWindowRecordFile* FindById(const tagWindowPlayState& state, int fileId)
{
    for (const tagWindowRecordFile& entry : state.recordFiles)
        if (entry.fileId == fileId)
            return &entry;
    return nullptr;
}

// A zero-length record (or one whose end lies before its begin) counts as one second long.
std::int64_t RecordLength(const tagRecordFile& item)
{
    // Widened to 64 bits before subtracting, so an end before the begin gives a negative length
    // and not a huge unsigned one.
    const std::int64_t length = static_cast<std::int64_t>(RecordEnd(item)) - RecordBegin(item);
    return length > 0 ? length : 1;
}

}  // namespace

// searchDay, the channel and the device id stay as they are, so a caller starting a search for
// another day sets the day itself.
void tagWindowPlayState::ClearForSearch()
{
    recordFiles.clear();
    playState = kPlayIdle;
    currentFileId = 0;
    speedStep = kSpeedNormal;
    playedTime = 0;
}

// Timeline types of the record types 0..8; any other record type is 1.
constexpr int kPlaybackTypeCodes[] = {1, 3, 5, 4, 1, 2, 1, 1, 1};
// Differs from the playback table in two places: record type 1 is 3 there and 1 here, record type
// 6 is 1 there and 3 here.
constexpr int kSliceTypeCodes[] = {1, 1, 5, 4, 1, 2, 3, 1, 1};

int PlaybackTypeCode(int recordType)
{
    return recordType >= 0 && recordType < 9 ? kPlaybackTypeCodes[recordType] : 1;
}

int SliceTypeCode(int recordType)
{
    return recordType >= 0 && recordType < 9 ? kSliceTypeCodes[recordType] : 1;
}

// Leaves out untouched when it returns -1.
int FindWindowRecordFile(const tagWindowPlayState& state, int fileId, tagWindowRecordFile& out)
{
    const tagWindowRecordFile* found = FindById(state, fileId);
    if (found == nullptr)
        return -1;
    out = *found;
    return 1;
}

int FindWindowRecordFileOrFirst(const tagWindowPlayState& state, int fileId, tagWindowRecordFile& out)
{
    if (FindWindowRecordFile(state, fileId, out) == 1)
        return 1;
    if (state.recordFiles.empty())
        return -1;
    // The front of the list as it was filled, which need not be the earliest recording;
    // GetFirstFileTime looks for that one.
    out = state.recordFiles.front();
    return 1;
}

void tagWindowPlayState::BuildDayTimeline(DayTimeline& out) const
{
    out.fill(0);
    if (searchDay < 0)
        return;
    for (const tagWindowRecordFile& entry : recordFiles) {
        const EntryDays days = DaysOf(entry);
        if (days.end < searchDay || days.begin > searchDay)
            continue;
        // A record that reaches over midnight is cut to the searched day: 23:50 to 00:20 fills
        // minutes 0 to 20 on the second day and 1430 to 1439 on the first.
        const int first = days.begin < searchDay ? 0 : RecordMinuteOfDay(RecordBegin(entry.recordFile));
        const int last = days.end > searchDay ? kDayMinutes - 1 : RecordMinuteOfDay(RecordEnd(entry.recordFile));
        // An end before the begin on the same day would give an empty range, so the entry is left
        // out.
        if (first > last)
            continue;
        const auto type = static_cast<std::uint8_t>(std::clamp(entry.typeCode, 0, 255));
        // Both end minutes are filled, and where records overlap the higher type code wins
        // whatever their order in the list.
        for (int m = first; m <= last; ++m)
            out[static_cast<std::size_t>(m)] = std::max(out[static_cast<std::size_t>(m)], type);
    }
}

int tagWindowPlayState::FindFileStartingFrom(std::int64_t time, tagWindowRecordFile& out, bool absolute) const
{
    if (searchDay < 0)
        return -1;
    // Takes the first entry in list order that starts at or after the time, so it is the nearest
    // one only if the list is sorted by begin.
    for (const tagWindowRecordFile& entry : recordFiles)
        if (RecordBegin(entry.recordFile) >= ReferenceTime(*this, entry, time, absolute)) {
            out = entry;
            return 1;
        }
    return -1;
}

int tagWindowPlayState::FindFileAt(std::int64_t time, tagWindowRecordFile& out, bool absolute) const
{
    if (searchDay < 0)
        return -1;
    for (const tagWindowRecordFile& entry : recordFiles) {
        const std::uint32_t c = ReferenceTime(*this, entry, time, absolute);
        // Both ends count as inside. When one record ends in the second the next begins, the one
        // earlier in the list is returned.
        if (RecordBegin(entry.recordFile) <= c && c <= RecordEnd(entry.recordFile)) {
            out = entry;
            return 1;
        }
    }
    return -1;
}

int FindFileAtOrAfter(std::int64_t& time, const tagWindowPlayState& state, tagWindowRecordFile& out, bool absolute)
{
    if (state.searchDay < 0)
        return -1;
    const tagWindowRecordFile* chosen = nullptr;
    int chosenType = -1;
    // Kept apart from time, because ReferenceTime needs the caller's unchanged time for every
    // further entry.
    std::int64_t at = time;
    for (const tagWindowRecordFile& entry : state.recordFiles) {
        const std::uint32_t c = ReferenceTime(state, entry, time, absolute);
        const std::uint32_t begin = RecordBegin(entry.recordFile);
        if (begin <= c && c <= RecordEnd(entry.recordFile)) {
            if (entry.typeCode > chosenType) {
                chosen = &entry;
                at = c;
            }
            break;
        }
        // Among entries that start later, the smallest begin wins: with 10:00 asked and starts at
        // 12:00 and 11:00, at moves from 12:00 to 11:00.
        if (begin > c && (chosen == nullptr || begin < at)) {
            chosen = &entry;
            chosenType = entry.typeCode;
            at = begin;
        }
    }
    if (chosen == nullptr)
        return -1;
    time = at;
    out = *chosen;
    return 1;
}

int tagWindowPlayState::GetFirstFileTime(std::int64_t& out) const
{
    if (searchDay < 0 || recordFiles.empty())
        return -1;
    const tagWindowRecordFile* first = &recordFiles.front();
    // With equal begins the later entry in the list is taken, because the comparison lets equality
    // through.
    for (const tagWindowRecordFile& entry : recordFiles)
        if (RecordBegin(entry.recordFile) <= RecordBegin(first->recordFile))
            first = &entry;
    const EntryDays days = DaysOf(*first);
    // A recording that runs into the searched day from the day before counts from that day's
    // midnight, so 23:50 to 00:20 gives 00:00 and not 23:50.
    if (days.begin < searchDay && days.end == searchDay) {
        const std::int64_t midnight = WithTimeOfDay(RecordEnd(first->recordFile), 0, 0, 0);
        if (midnight >= 0) {
            out = midnight;
            return 1;
        }
    }
    out = RecordBegin(first->recordFile);
    return 1;
}

int GetFilePercent(const tagWindowPlayState& state, int fileId, std::int64_t time)
{
    const tagWindowRecordFile* entry = FindById(state, fileId);
    if (entry == nullptr)
        return 0;
    const double into = static_cast<double>(time - static_cast<std::int64_t>(RecordBegin(entry->recordFile)));
    // Cut down, not rounded: 50 seconds into a 300-second record is 16.67 and gives 16. Times
    // before the begin give 0 and times past the end 100.
    const double percent = std::trunc(into / static_cast<double>(RecordLength(entry->recordFile)) * 100.0);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

int GetFileTimeAtPercent(const tagWindowPlayState& state, int fileId, int percent, std::int64_t& out)
{
    const tagWindowRecordFile* entry = FindById(state, fileId);
    if (entry == nullptr)
        return -1;
    const std::int64_t begin = RecordBegin(entry->recordFile);
    const std::int64_t end = std::max<std::int64_t>(begin, RecordEnd(entry->recordFile));
    // Multiplied before dividing, so that whole numbers keep the precision: 16 percent of 300
    // seconds is 48. Going through GetFilePercent and back can therefore land a little earlier
    // than the time put in, here 48 for 50.
    const std::int64_t at = begin + RecordLength(entry->recordFile) * std::clamp(percent, 0, 100) / 100;
    // A zero-length record is all at its start, whatever the percentage.
    out = static_cast<std::uint32_t>(std::min(at, end));
    return 0;
}
