#pragma once
// Local times for the playback tests, in the zone each test sets.

#include "win/Time.h"

#include <cstdint>
#include <ctime>

inline std::int64_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

struct TimeZoneGuard {
    explicit TimeZoneGuard(const char* tz) { PlatformClock::SetTimeZone(tz); }
    ~TimeZoneGuard() { PlatformClock::SetTimeZone("UTC"); }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;
};
