#pragma once
// The day arithmetic of the playback month calendar: month lengths, the cell of each day in the
// 7 x 6 grid and the months the calendar may show (January 2001 to December 2999).

constexpr int kCalendarColumns = 7;
constexpr int kCalendarRows = 6;
constexpr int kCalendarFirstYear = 2001;
constexpr int kCalendarLastYear = 2999;

bool IsLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int MonthLength(int year, int month);
// Weekday of the first of the month in local time, 0 = Sunday; 0 when the date has no local form.
int WeekdayOfFirst(int year, int month);
// The day a cell (column, row) holds in the month, 0 when the cell holds none.
int DayInCell(int year, int month, int column, int row);
// The cell index (column + 7 row) of a day of the month, -1 for a day the month does not have.
int CellOfDay(int year, int month, int day);

// One month step back or on, within the months shown; false when the limit holds it.
bool StepMonthBack(int& year, int& month);
bool StepMonthOn(int& year, int& month);
