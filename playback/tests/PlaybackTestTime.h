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

// A zone with summer time, for the days and hours around its changes.
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

struct TimeZoneGuard {
    explicit TimeZoneGuard(const char* tz) { PlatformClock::SetTimeZone(tz); }
    ~TimeZoneGuard() { PlatformClock::SetTimeZone("UTC"); }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;
};

// The virtual clock from a start, for as long as the member lives: declared before the windows
// under test, so that they are made on it.
struct VirtualClockGuard {
    explicit VirtualClockGuard(std::int64_t startUnixMs, ULONGLONG startTick = 1000)
    {
        PlatformClock::SetVirtual(startUnixMs, startTick);
    }
    ~VirtualClockGuard() { PlatformClock::SetReal(); }
    VirtualClockGuard(const VirtualClockGuard&) = delete;
    VirtualClockGuard& operator=(const VirtualClockGuard&) = delete;
};
