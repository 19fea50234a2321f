/*
 * Works out which day of a month falls in which cell of a grid whose weeks start on Sunday, and
 * steps the shown month back and on. Both conversions between day and cell start from the weekday
 * of the first, so they undo each other.
 */
#include "CalendarMonth.h"

#include "win/Time.h"

#include <ctime>

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int year, int month)
{
    constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

int WeekdayOfFirst(int year, int month)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = 1;
    // A negative value leaves it to the conversion to decide whether daylight saving time applies.
    fields.tm_isdst = -1;
    const std::time_t first = PlatformMkTime(&fields);
    std::tm local{};
    if (first == static_cast<std::time_t>(-1) || !PlatformLocalTime(first, &local))
        return 0;
    return local.tm_wday;
}

int DayInCell(int year, int month, int column, int row)
{
    if (column < 0 || column >= kCalendarColumns || row < 0 || row >= kCalendarRows)
        return 0;
    // With the first on a Wednesday (3), column 3 of row 0 gives 3 - 3 + 1 = 1, and column 2 gives
    // 0, an empty cell.
    const int day = column + kCalendarColumns * row - WeekdayOfFirst(year, month) + 1;
    return day >= 1 && day <= MonthLength(year, month) ? day : 0;
}

int CellOfDay(int year, int month, int day)
{
    if (day < 1 || day > MonthLength(year, month))
        return -1;
    return WeekdayOfFirst(year, month) + day - 1;
}

bool StepMonthBack(int& year, int& month)
{
    if (month > 1) {
        --month;
        return true;
    }
    if (year - 1 >= kCalendarFirstYear) {
        --year;
        month = 12;
        return true;
    }
    return false;
}

bool StepMonthOn(int& year, int& month)
{
    if (month < 12) {
        ++month;
        return true;
    }
    if (year + 1 <= kCalendarLastYear) {
        ++year;
        month = 1;
        return true;
    }
    return false;
}
