/*
 * Checks the month arithmetic behind a calendar of seven columns and six rows: month lengths, the
 * cell of a day and back, and steps between months. Cells count from 0 at the top left Sunday, so
 * a day's cell is the first's weekday plus the day minus one. Years run from 2001 to 2999, and a
 * step past either end is refused.
 */
#include "playback/CalendarMonth.h"

#include "PlaybackTestTime.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarMonth, FebruaryOfLeapAndCommonYears)
{
    const struct {
        int year;
        int days;
    } cases[] = {{2024, 29}, {2400, 29}, {2000, 29}, {2100, 28}, {2023, 28}, {2999, 28}};
    for (const auto& c : cases)
        EXPECT_EQ(MonthLength(c.year, 2), c.days) << c.year;
    EXPECT_EQ(MonthLength(2026, 1), 31);
    EXPECT_EQ(MonthLength(2026, 4), 30);
    EXPECT_EQ(MonthLength(2026, 0), 0);
    EXPECT_EQ(MonthLength(2026, 13), 0);
}

TEST(CalendarMonth, DaysAndCellsMatchTheWeekdayOfTheFirst)
{
    TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        int year, month;
        int weekday;  // of the first, 0 Sunday
    };
    // August 2026 starts on a Saturday and has 31 days: the sixth row is used.
    const Case cases[] = {{2026, 8, 6}, {2026, 2, 0}, {2024, 2, 4}, {2026, 3, 0}, {2026, 10, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(WeekdayOfFirst(c.year, c.month), c.weekday) << c.year << "-" << c.month;
        const int length = MonthLength(c.year, c.month);
        for (int day = 1; day <= length; ++day) {
            const int cell = CellOfDay(c.year, c.month, day);
            ASSERT_EQ(cell, c.weekday + day - 1);
            ASSERT_EQ(DayInCell(c.year, c.month, cell % 7, cell / 7), day);
        }
        EXPECT_EQ(DayInCell(c.year, c.month, 6, 5), 0) << "the last cell stays free for the today dot";
        EXPECT_EQ(CellOfDay(c.year, c.month, length + 1), -1);
        EXPECT_EQ(CellOfDay(c.year, c.month, 0), -1);
    }
    // Weekday 6 plus 31 minus 1 gives cell 36, which is column 1 of row 5.
    EXPECT_EQ(CellOfDay(2026, 8, 31), 36);
    EXPECT_EQ(DayInCell(2026, 8, 5, 0), 0);
    // Column 7 is refused, not wrapped: taken as cell 7 it would give 2 August.
    EXPECT_EQ(DayInCell(2026, 8, 7, 0), 0);
}

TEST(CalendarMonth, MonthStepsStopAtTheFirstAndLastMonthShown)
{
    struct Case {
        int year, month;
        bool back;
        bool moved;
        int toYear, toMonth;
    };
    const Case cases[] = {
        {2026, 3, true, true, 2026, 2},    {2026, 1, true, true, 2025, 12},  {2001, 1, true, false, 2001, 1},
        {2001, 2, true, true, 2001, 1},    {2026, 12, false, true, 2027, 1}, {2999, 12, false, false, 2999, 12},
        {2999, 11, false, true, 2999, 12},
    };
    for (const Case& c : cases) {
        int year = c.year;
        int month = c.month;
        // The step changes year and month in place, and a refused step must leave both as they
        // were.
        EXPECT_EQ(c.back ? StepMonthBack(year, month) : StepMonthOn(year, month), c.moved);
        EXPECT_EQ(year, c.toYear);
        EXPECT_EQ(month, c.toMonth);
    }
}

TEST(CalendarMonth, DatesFarOutsideTheShownYearsNeitherCrashNorLoop)
{
    for (int year : {1, 1900, 1969, 3000, 9999}) {
        EXPECT_GE(WeekdayOfFirst(year, 1), 0);
        EXPECT_LE(WeekdayOfFirst(year, 1), 6);
        int y = year;
        int month = 1;
        int steps = 0;
        // Stepping from January 9999 down to January 2001 would take 7998 times 12, or 95,976
        // steps, so the cap of 100,000 is reached only by a loop that does not end.
        while (StepMonthBack(y, month) && ++steps < 100000) {
        }
        EXPECT_LT(steps, 100000);
    }
}

}  // namespace
