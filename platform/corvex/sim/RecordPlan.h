#pragma once
// The recordings of the simulated site. Each recording channel's local day is drawn from a hash of
// device, channel and date, so every search and every run agree:
//   normal recording (6) in one-hour files on the hour, with one gap of 5 to 25 minutes;
//   a handful of motion records (3) of 1 to 10 minutes, most of them in working hours;
//   external-alarm records (2) of 1 to 5 minutes on devices with alarm inputs;
//   now and then a manual record (4);
//   card records (5) for a few card numbers, found only by their number.
// Nothing lies after now (the day's last file ends now) or before the kept days.

#include <cstdint>
#include <string>
#include <vector>

namespace corvex {

struct PlannedRecord {
    int type = 6;
    std::int64_t begin = 0;  // seconds since 1970
    std::int64_t end = 0;
    std::string cardNumber;  // card records only
};

struct RecordWindow {
    std::int64_t now = 0;  // seconds since 1970
    int keptDays = 31;
};

// Local midnight of the day that holds time, and of the next day (23 or 25 hours later on the days
// the clocks change).
std::int64_t LocalDayStart(std::int64_t time);
std::int64_t NextLocalDayStart(std::int64_t dayStart);

// The records of one channel on the local day that holds dayTime, ordered by begin.
std::vector<PlannedRecord> PlanChannelDay(const std::string& deviceId, int channel, bool hasAlarmInputs,
                                          std::int64_t dayTime, const RecordWindow& window);

// The records of every day the span [begin, end] touches that overlap it.
std::vector<PlannedRecord> PlanChannelSpan(const std::string& deviceId, int channel, bool hasAlarmInputs,
                                           std::int64_t begin, std::int64_t end, const RecordWindow& window);

// Cuts records at every half hour of the local clock, as platform storage keeps them.
std::vector<PlannedRecord> SplitIntoHalfHours(const std::vector<PlannedRecord>& records);

// Whether a search for type (1 all but card records, 5 card records of cardNumber) finds a record.
bool TypeMatches(const PlannedRecord& record, int type, const std::string& cardNumber);

}  // namespace corvex
