/*
 * Works out a channel's recordings afresh whenever they are asked for: device, channel and local
 * date seed a number sequence, so a repeated search draws the same records. PlanChannelDay draws
 * one day in a fixed order, then cuts it to the kept days and to now. PlanChannelSpan takes the
 * local days of a search through it and keeps what overlaps; SplitIntoHalfHours and TypeMatches
 * work on finished records.
 */
#include "RecordPlan.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "win/Time.h"

namespace corvex {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kHalfHour = 1800;

// SplitMix64 over a seed from FNV-1a of the channel-day's key.
class DayRandom {
public:
    explicit DayRandom(const std::string& key)
    {
        state = 1469598103934665603ull;
        for (unsigned char c : key) {
            state ^= c;
            state *= 1099511628211ull;
        }
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    std::int64_t Between(std::int64_t low, std::int64_t high)
    {
        // Both ends can come out: Between(1, 4) gives Next() % 4 + 1. high must not be below low,
        // as high == low - 1 would divide by zero.
        return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t state;
};

std::string DateKey(std::int64_t dayStart)
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(dayStart), &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// A record of the given type starting at a drawn time of the day: working hours (8 to 18) with
// the given weight out of 4.
PlannedRecord DrawRecord(DayRandom& random, int type, std::int64_t dayStart, std::int64_t dayEnd, int workWeight,
                         std::int64_t minLength, std::int64_t maxLength)
{
    // With weight 3 the draws 1, 2 and 3 of 4 pick working hours. The other draw ranges over the
    // whole day and may land there too.
    bool work = random.Between(1, 4) <= workWeight;
    std::int64_t hour = work ? random.Between(8, 17) : random.Between(0, 23);
    std::int64_t begin = dayStart + hour * kHour + random.Between(0, kHour - 1);
    std::int64_t length = random.Between(minLength, maxLength);
    PlannedRecord record;
    record.type = type;
    // Hours are counted in elapsed seconds, so on a 23-hour day hour 23 starts at or after dayEnd;
    // the record then becomes the day's last second.
    record.begin = std::min(begin, dayEnd - 1);
    record.end = std::min(record.begin + length, dayEnd);
    return record;
}

}  // namespace

std::int64_t LocalDayStart(std::int64_t time)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return time - time % 86400;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return PlatformMkTime(&local);
}

std::int64_t NextLocalDayStart(std::int64_t dayStart)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(dayStart), &local))
        return dayStart + 86400;
    // A day past the month's end, such as 32 January, is left to the conversion to carry over.
    // Adding 86400 seconds instead would miss midnight when the clocks change.
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return PlatformMkTime(&local);
}

std::vector<PlannedRecord> PlanChannelDay(const std::string& deviceId, int channel, bool hasAlarmInputs,
                                          std::int64_t dayTime, const RecordWindow& window)
{
    const std::int64_t dayStart = LocalDayStart(dayTime);
    const std::int64_t dayEnd = NextLocalDayStart(dayStart);
    // The order of the draws below is part of the result: adding, dropping or moving one changes
    // the day's later records.
    DayRandom random(deviceId + "/" + std::to_string(channel) + "/" + DateKey(dayStart));
    std::vector<PlannedRecord> records;

    // Every draw happens whatever now is, so that the records of a day never change as it goes on.
    std::int64_t gapLength = random.Between(5 * 60, 25 * 60);
    std::int64_t gapBegin = dayStart + random.Between(0, dayEnd - dayStart - gapLength);
    std::int64_t gapEnd = gapBegin + gapLength;
    for (std::int64_t hour = dayStart; hour < dayEnd; hour += kHour) {
        std::int64_t hourEnd = std::min(hour + kHour, dayEnd);
        // Drops empty and reversed pieces. With a gap from 10:50 to 11:10, hour 10 keeps 10:00 to
        // 10:50 and drops 11:10 to 11:00; hour 11 drops 11:00 to 10:50 and keeps 11:10 to 12:00.
        auto add = [&](std::int64_t begin, std::int64_t end) {
            if (end > begin)
                records.push_back(PlannedRecord{6, begin, end, {}});
        };
        if (gapEnd <= hour || gapBegin >= hourEnd) {
            add(hour, hourEnd);
        } else {
            add(hour, gapBegin);
            add(gapEnd, hourEnd);
        }
    }
    int motions = static_cast<int>(random.Between(3, 8));
    for (int i = 0; i < motions; ++i)
        records.push_back(DrawRecord(random, 3, dayStart, dayEnd, 3, 60, 600));
    int alarms = static_cast<int>(random.Between(0, 3));
    for (int i = 0; i < alarms; ++i) {
        // Drawn before the test, so the manual and card records that follow are the same with and
        // without alarm inputs.
        PlannedRecord record = DrawRecord(random, 2, dayStart, dayEnd, 2, 60, 300);
        if (hasAlarmInputs)
            records.push_back(record);
    }
    if (random.Between(0, 2) == 0)
        records.push_back(DrawRecord(random, 4, dayStart, dayEnd, 4, 120, 900));
    int cards = static_cast<int>(random.Between(1, 3));
    for (int i = 0; i < cards; ++i) {
        PlannedRecord record = DrawRecord(random, 5, dayStart, dayEnd, 4, 60, 180);
        char number[16];
        std::snprintf(number, sizeof number, "%08u", static_cast<unsigned>(random.Next() % 100000000u));
        record.cardNumber = number;
        records.push_back(record);
    }

    const std::int64_t oldest = window.now - static_cast<std::int64_t>(window.keptDays) * 86400;
    std::vector<PlannedRecord> kept;
    for (PlannedRecord& record : records) {
        // A record across either limit is cut, not dropped: at 10:20 the file of 10:00 to 11:00
        // ends at 10:20. One that starts after now ends before it begins and falls out.
        record.begin = std::max(record.begin, oldest);
        record.end = std::min(record.end, window.now);
        if (record.end > record.begin)
            kept.push_back(std::move(record));
    }
    // At equal begins the higher type comes first, so a normal file (6) precedes a motion record
    // (3).
    std::stable_sort(kept.begin(), kept.end(), [](const PlannedRecord& a, const PlannedRecord& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.type > b.type;
    });
    return kept;
}

std::vector<PlannedRecord> PlanChannelSpan(const std::string& deviceId, int channel, bool hasAlarmInputs,
                                           std::int64_t begin, std::int64_t end, const RecordWindow& window)
{
    std::vector<PlannedRecord> found;
    if (end < begin)
        return found;
    // A span reaching far outside the kept days has nothing there; do not walk its empty days.
    std::int64_t oldest = window.now - static_cast<std::int64_t>(window.keptDays + 1) * 86400;
    std::int64_t from = std::max(begin, oldest);
    std::int64_t to = std::min(end, window.now);
    for (std::int64_t day = LocalDayStart(from); day <= to; day = NextLocalDayStart(day)) {
        // The search's end is inclusive, its begin is not: 10:00 to 11:00 finds the file starting
        // at 11:00 but not the one ending at 10:00.
        for (PlannedRecord& record : PlanChannelDay(deviceId, channel, hasAlarmInputs, day, window))
            if (record.begin <= end && record.end > begin)
                found.push_back(std::move(record));
    }
    return found;
}

// A record from 10:10 to 11:05 gives 10:10 to 10:30, 10:30 to 11:00 and 11:00 to 11:05, each with
// the type and card number of the whole. The + 1 puts the boundary after at even when at lies on a
// half hour, so the loop moves on.
std::vector<PlannedRecord> SplitIntoHalfHours(const std::vector<PlannedRecord>& records)
{
    std::vector<PlannedRecord> pieces;
    for (const PlannedRecord& record : records) {
        std::int64_t dayStart = LocalDayStart(record.begin);
        std::int64_t at = record.begin;
        while (at < record.end) {
            // Half hours are counted from local midnight, so they stay on the clock's half hours.
            std::int64_t boundary = dayStart + ((at - dayStart) / kHalfHour + 1) * kHalfHour;
            std::int64_t pieceEnd = std::min(boundary, record.end);
            PlannedRecord piece = record;
            piece.begin = at;
            piece.end = pieceEnd;
            pieces.push_back(piece);
            at = pieceEnd;
        }
    }
    return pieces;
}

bool TypeMatches(const PlannedRecord& record, int type, const std::string& cardNumber)
{
    // Without a card number this search matches nothing.
    if (type == 5)
        return record.type == 5 && !cardNumber.empty() && record.cardNumber == cardNumber;
    if (type == 1)
        return record.type != 5;
    return record.type == type;
}

}  // namespace corvex
