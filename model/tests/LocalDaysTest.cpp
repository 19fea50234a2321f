#include "model/LocalDays.h"

#include "win/Time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

std::int64_t Local(int year, int month, int day, int hour, int minute, int second)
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

struct ZoneGuard {
    explicit ZoneGuard(const char* tz) { PlatformClock::SetTimeZone(tz); }
    ~ZoneGuard() { PlatformClock::SetTimeZone("UTC"); }
};

TEST(LocalDays, CivilDayNumberCountsFrom1970)
{
    EXPECT_EQ(CivilDayNumber(1970, 1, 1), 0);
    EXPECT_EQ(CivilDayNumber(2000, 1, 1), 10957);
    EXPECT_EQ(CivilDayNumber(2000, 3, 1) - CivilDayNumber(2000, 2, 28), 2);  // 2000 is a leap year
    EXPECT_EQ(CivilDayNumber(2100, 3, 1) - CivilDayNumber(2100, 2, 28), 1);  // 2100 is not
    EXPECT_EQ(CivilDayNumber(1969, 12, 31), -1);
}

// In a zone with summer time, the first hour of a summer day belongs to that day, and the day of
// the change itself (23 or 25 hours long) keeps one number from its first second to its last.
TEST(LocalDays, SummerTimeDaysKeepTheirNumberFromMidnightOn)
{
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct {
        std::int64_t time;
        std::int64_t days;
    } cases[] = {
        {Local(2000, 1, 1, 0, 0, 1), 0},
        {Local(2026, 7, 15, 0, 0, 0), CivilDayNumber(2026, 7, 15) - CivilDayNumber(2000, 1, 1)},
        {Local(2026, 7, 15, 0, 59, 59), CivilDayNumber(2026, 7, 15) - CivilDayNumber(2000, 1, 1)},
        {Local(2026, 7, 15, 23, 59, 59), CivilDayNumber(2026, 7, 15) - CivilDayNumber(2000, 1, 1)},
        {Local(2026, 3, 29, 23, 59, 59), CivilDayNumber(2026, 3, 29) - CivilDayNumber(2000, 1, 1)},
        {Local(2026, 10, 25, 23, 59, 59), CivilDayNumber(2026, 10, 25) - CivilDayNumber(2000, 1, 1)},
        {Local(2026, 10, 26, 0, 0, 0), CivilDayNumber(2026, 10, 26) - CivilDayNumber(2000, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysSince2000(c.time), c.days) << c.time;
    EXPECT_EQ(DaysSince2000(Local(2000, 1, 1, 0, 0, 0)), -1);
}

TEST(LocalDays, ZonesWithoutSummerTimeKeepTheSecondsCount)
{
    ZoneGuard zone("UTC");
    for (std::int64_t t : {946684801LL, 946684800LL + 86399, 946684800LL + 86400, 1780000000LL})
        EXPECT_EQ(DaysSince2000(t), (t - 946684800) / 86400) << t;
}

}  // namespace
