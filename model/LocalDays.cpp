/*
 * Turns dates into day numbers by plain calendar arithmetic, and local times into seconds through
 * the platform's conversion. DaysSince2000 joins the two: it finds the local date of a time and
 * subtracts the day number of 2000-01-01 from that date's.
 */
#include "LocalDays.h"

#include "win/Time.h"

#include <cerrno>
#include <ctime>

std::int64_t CivilDayNumber(int year, int month, int day)
{
    // Years counted from March, so that the leap day ends a year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division cuts toward zero, so negative years are shifted first: -1 gives (-1 - 399) / 400 =
    // -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // March counts as month 0: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t LocalDateTime(int year, int month, int day, int hour, int minute, int second)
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

std::int64_t DaysSince2000(std::int64_t time)
{
    std::tm fields{};
    fields.tm_year = 100;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_isdst = -1;  // the system decides daylight saving
    const std::time_t reference = PlatformMkTime(&fields);
    if (reference == static_cast<std::time_t>(-1)) {
        errno = EINVAL;
        return -1;
    }
    if (time <= reference)
        return -1;
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return -1;
    return CivilDayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - CivilDayNumber(2000, 1, 1);
}
