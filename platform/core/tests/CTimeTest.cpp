/*
 * Checks the calendar classes CTime and COleDateTime and their span types against fixed instants,
 * day numbers and texts. Tests that depend on the zone or the current time run in a fixture that
 * pins PlatformClock to a Central European zone, so their expected values do not depend on the
 * machine. CTime is tested as UTC seconds shown through local fields, while COleDateTime is tested
 * as a day count in a double with a status beside it. Most checks go through a round trip, from
 * fields to the stored number and back, or compare formatted text.
 */
#include "mfc/CTime.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies up to the terminator into a std::wstring, so EXPECT_EQ compares characters and not the
// addresses of two buffers.
std::wstring Text(const CString& s)
{
    return std::wstring(s.GetString());
}

// PlatformClock holds the zone and the clock mode for the whole process. Tests that read local
// time or set the clock therefore belong in this fixture, which undoes both settings after each
// test, even when an ASSERT ended the test early.
class CTimeTest : public ::testing::Test {
protected:
    // A POSIX rule: CET is one hour ahead of UTC, CEST two, with the change on the last Sundays of
    // March and October. January instants therefore show one hour later than UTC and July instants
    // two.
    void SetUp() override { PlatformClock::SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override
    {
        PlatformClock::SetReal();
        PlatformClock::SetTimeZone(nullptr);
    }
};

TEST_F(CTimeTest, LocalFieldsMapToTheirInstantAndBack)
{
    struct Case {
        int year, month, day, hour, minute, second;
        __time64_t expected;
        int dayOfWeek;
    };
    // Noon UTC gives both 2024 rows: 13:00 in January and 14:00 in July. The 2040 and 2100 rows
    // exceed 2147483647, so they fail if seconds pass through a signed 32-bit value. Weekdays
    // count from Sunday as 1, so Monday 15 January 2024 is 2.
    const Case cases[] = {
        {2024, 1, 15, 13, 0, 0, 1705320000, 2},
        {2024, 7, 15, 14, 0, 0, 1721044800, 2},
        {2040, 2, 29, 12, 0, 0, 2214126000, 4},
        {2100, 12, 31, 23, 59, 59, 4133977199, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        CTime time(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(time.GetTime(), c.expected);
        EXPECT_EQ(time.GetYear(), c.year);
        EXPECT_EQ(time.GetMonth(), c.month);
        EXPECT_EQ(time.GetDay(), c.day);
        EXPECT_EQ(time.GetHour(), c.hour);
        EXPECT_EQ(time.GetMinute(), c.minute);
        EXPECT_EQ(time.GetSecond(), c.second);
        EXPECT_EQ(time.GetDayOfWeek(), c.dayOfWeek);

        // SYSTEMTIME carries local fields and FILETIME carries UTC, so the two constructors must
        // convert differently and still reach the same instant.
        SYSTEMTIME fields;
        ASSERT_TRUE(time.GetAsSystemTime(fields));
        EXPECT_EQ(CTime(fields).GetTime(), c.expected);
        FILETIME utc = UnixMsToFileTime(c.expected * 1000);
        EXPECT_EQ(CTime(utc).GetTime(), c.expected);
    }

    // Day 30 lies within 1 to 31, so it is accepted and becomes 1 March 00:00 local, which is
    // 23:00 UTC on 29 February. A year before 1900, month 13 or hour 24 is outside its field's
    // range and gives -1 instead of being carried.
    EXPECT_EQ(CTime(2024, 2, 30, 0, 0, 0).GetTime(), 1709247600) << "carried into March like mktime";
    EXPECT_EQ(CTime(1899, 12, 31, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2024, 13, 1, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2024, 1, 1, 24, 0, 0).GetTime(), -1);
}

TEST_F(CTimeTest, FormatFollowsTheRuntimeCodesInLocalTime)
{
    CTime time(2040, 2, 29, 9, 5, 7);
    struct Case {
        const wchar_t* format;
        const wchar_t* expected;
    };
    // 29 February is day 31 + 29 = 60 of the year. 1 January 2040 is a Sunday, so both the
    // Sunday-based and the Monday-based week number come to 9. %w counts from Sunday as 0 and
    // gives 3 where GetDayOfWeek would give 4. The # flag drops leading zeros, or selects the long
    // form of %x, and an unknown code is left in the text.
    const Case cases[] = {
        {L"%Y-%m-%d %H:%M:%S", L"2040-02-29 09:05:07"},
        {L"%Y%m%d", L"20400229"},
        {L"%#d/%#m/%Y %#H:%M", L"29/2/2040 9:05"},
        {L"%a %A %b %B", L"Wed Wednesday Feb February"},
        {L"%j %U %W %w", L"060 09 09 3"},
        {L"%I %p|%y|%%", L"09 AM|40|%"},
        {L"%c", L"02/29/40 09:05:07"},
        {L"%x %X", L"02/29/40 09:05:07"},
        {L"%#x", L"Wednesday, February 29, 2040"},
        {L"%Z", L"CET"},
        {L"%q stays", L"%q stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(time.Format(c.format)), c.expected) << c.format;
    // The same instant without the zone offset: 09:05 CET is 08:05 UTC.
    EXPECT_EQ(Text(time.FormatGmt(L"%H:%M %Z")), L"08:05 UTC");
    EXPECT_EQ(Text(CTime(2024, 7, 1, 12, 0, 0).Format(L"%H %Z")), L"12 CEST");
}

TEST_F(CTimeTest, SpansAddSubtractAndFormat)
{
    CTimeSpan span(1, 2, 3, 4);
    // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784. GetHours and GetMinutes return the remainder within
    // the next larger unit, while the total forms count the whole span: 24 + 2 = 26 hours and 26 *
    // 60 + 3 = 1563 minutes.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetTotalHours(), 26);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetTotalMinutes(), 1563);
    EXPECT_EQ(span.GetSeconds(), 4);
    EXPECT_EQ(Text(span.Format(L"%D days %H:%M:%S %%")), L"1 days 02:03:04 %");

    // 04:14:07 CET is 03:14:07 UTC, second 2147483647, the last one a signed 32-bit time can hold.
    // Adding the span must cross that limit without wrapping.
    CTime start(2038, 1, 19, 4, 14, 7);
    CTime later = start + span;
    EXPECT_EQ(Text(later.Format(L"%Y-%m-%d %H:%M:%S")), L"2038-01-20 06:17:11");
    EXPECT_EQ((later - start).GetTotalSeconds(), 93784);
    EXPECT_TRUE(start < later);
    EXPECT_TRUE(later - span == start);
    later -= CTimeSpan(0, 0, 0, 11);
    EXPECT_EQ(later.GetSecond(), 0);
}

TEST_F(CTimeTest, CurrentTimeComesFromThePlatformClock)
{
    // The virtual clock is set in milliseconds, while CTime counts seconds. The start is 12:00:00
    // local time, and advancing by 61000 ms gives 12:01:01, which COleDateTime must read from the
    // same clock.
    PlatformClock::SetVirtual(2214126000000LL, 0);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 2214126000);
    PlatformClock::Advance(61000);
    EXPECT_EQ(Text(CTime::GetCurrentTime().Format(L"%H:%M:%S")), L"12:01:01");
    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetHour(), 12);
    EXPECT_EQ(now.GetMinute(), 1);
    EXPECT_EQ(now.GetDay(), 29);
}

TEST(COleDateTime, FieldsAndDateValuesConvertBothWays)
{
    struct Case {
        int year, month, day, hour, minute, second;
        double date;
        int dayOfWeek;
    };
    // Day 0 is Saturday 30 December 1899. Below zero the whole part counts days back but the
    // fraction still runs forward from midnight, so -1.25 is 29 December at 06:00, not 28 December
    // at 18:00. The last two rows are the ends of the supported range, years 100 and 9999.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7},
        {1899, 12, 29, 6, 0, 0, -1.25, 6},
        {1900, 1, 1, 0, 0, 0, 2.0, 2},
        {2000, 1, 1, 12, 0, 0, 36526.5, 7},
        {2040, 2, 29, 18, 0, 0, 51195.75, 4},
        {100, 1, 1, 0, 0, 0, -657434.0, 6},
        {9999, 12, 31, 23, 59, 59, 2958465.999988426, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        COleDateTime value(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_EQ(value.GetStatus(), COleDateTime::valid);
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond, far below the one
        // second that the fields resolve.
        EXPECT_NEAR(value.m_dt, c.date, 1e-9);
        COleDateTime back(static_cast<DATE>(c.date));
        EXPECT_EQ(back.GetYear(), c.year);
        EXPECT_EQ(back.GetMonth(), c.month);
        EXPECT_EQ(back.GetDay(), c.day);
        EXPECT_EQ(back.GetHour(), c.hour);
        EXPECT_EQ(back.GetMinute(), c.minute);
        EXPECT_EQ(back.GetSecond(), c.second);
        EXPECT_EQ(back.GetDayOfWeek(), c.dayOfWeek);
        SYSTEMTIME fields;
        ASSERT_TRUE(back.GetAsSystemTime(fields));
        EXPECT_EQ(COleDateTime(fields).m_dt, value.m_dt);
    }
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);

    // Unlike CTime, no field is carried: 29 February 2023 and minute 60 both make the value
    // invalid. SetDateTime returns 1 on failure, the field getters then return the error constant,
    // and Format gives a fixed text.
    COleDateTime bad;
    EXPECT_EQ(bad.SetDateTime(2023, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), AFX_OLE_DATETIME_ERROR);
    EXPECT_EQ(Text(bad.Format()), L"Invalid DateTime");
    EXPECT_EQ(COleDateTime(99, 12, 31, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2024, 1, 1, 0, 60, 0).GetStatus(), COleDateTime::invalid);
    SYSTEMTIME unused;
    // The last supported day is 2958465, so 3e6 is out of range and neither the conversion nor the
    // getters may return a date.
    EXPECT_FALSE(COleDateTime(DATE(3e6)).GetAsSystemTime(unused));
    EXPECT_EQ(COleDateTime(DATE(3e6)).GetYear(), AFX_OLE_DATETIME_ERROR) << "beyond 9999";
}

TEST(COleDateTime, ArithmeticAndOrderWorkAcrossTheNegativeDates)
{
    COleDateTime evening(1899, 12, 29, 18, 0, 0);  // -1.75
    COleDateTime morning(1899, 12, 29, 6, 0, 0);   // -1.25
    EXPECT_TRUE(morning < evening) << "a plain comparison of the doubles gets this wrong";
    // Adding 0.5 directly to -1.75 would give -1.25, which is 06:00 on the same day. The sum has
    // to be made on a continuous time line and converted back, giving 0.25, or 06:00 on 30
    // December.
    COleDateTime next = evening + COleDateTimeSpan(0, 12, 0, 0);
    EXPECT_EQ(Text(next.Format(L"%Y-%m-%d %H:%M")), L"1899-12-30 06:00");
    EXPECT_NEAR((next - evening).GetTotalHours(), 12.0, 1e-9);
    EXPECT_TRUE(next - COleDateTimeSpan(0.5) == evening);

    COleDateTime leap(2040, 2, 28, 23, 30, 0);
    leap += COleDateTimeSpan(0, 1, 0, 0);
    EXPECT_EQ(Text(leap.Format(L"%d.%m.%Y %H:%M:%S")), L"29.02.2040 00:30:00");
    // 2040 is a leap year, so 29 February lies between the two dates and the difference is two
    // days, not one.
    COleDateTimeSpan span = COleDateTime(2040, 3, 1, 2, 3, 4) - COleDateTime(2040, 2, 28, 0, 0, 0);
    EXPECT_EQ(span.GetDays(), 2);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    EXPECT_EQ(Text(span.Format(L"%D %H:%M:%S")), L"2 02:03:04");

    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    // An invalid operand makes the result invalid, and so does a sum that passes the end of year
    // 9999.
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(2.0)).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTime, ParseReadsTheCommonFormsAndRejectsTheRest)
{
    struct Case {
        const wchar_t* text;
        int year, month, day, hour, minute, second;
    };
    // Dates may be year first, with dashes or slashes, or month first with slashes. A missing time
    // means midnight, and a missing date means day 0, 30 December 1899. With a marker, 12 am
    // becomes hour 0 and 12 PM stays 12.
    const Case good[] = {
        {L"2024-06-01", 2024, 6, 1, 0, 0, 0},
        {L"2024/6/1", 2024, 6, 1, 0, 0, 0},
        {L" 2024-06-01 08:30 ", 2024, 6, 1, 8, 30, 0},
        {L"2024-06-01 08:30:15", 2024, 6, 1, 8, 30, 15},
        {L"2024-06-01T23:59:59", 2024, 6, 1, 23, 59, 59},
        {L"6/1/2024", 2024, 6, 1, 0, 0, 0},
        {L"6/1/2024 8:30:15 PM", 2024, 6, 1, 20, 30, 15},
        {L"12/31/2040 12:00 am", 2040, 12, 31, 0, 0, 0},
        {L"08:30", 1899, 12, 30, 8, 30, 0},
        {L"12:05:09 PM", 1899, 12, 30, 12, 5, 9},
    };
    for (const Case& c : good) {
        COleDateTime value;
        ASSERT_TRUE(value.ParseDateTime(c.text)) << c.text;
        EXPECT_EQ(value.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(value.GetYear(), c.year) << c.text;
        EXPECT_EQ(value.GetMonth(), c.month) << c.text;
        EXPECT_EQ(value.GetDay(), c.day) << c.text;
        EXPECT_EQ(value.GetHour(), c.hour) << c.text;
        EXPECT_EQ(value.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(value.GetSecond(), c.second) << c.text;
    }
    // Rejected are, among others, trailing characters, mixed separators, two-digit years, an hour
    // without minutes, hour 13 with PM, and a number too long for a year.
    const wchar_t* bad[] = {L"",          L"abc",          L"2024-13-01",        L"2023-02-29",
                            L"2024-06-01x", L"2024-06-01 25:00", L"6/1/24",      L"2024-06",
                            L"13:00 PM",  L"2024-06-01 8", L"99999999999-1-1", L"2024-06/01"};
    for (const wchar_t* text : bad) {
        // Starts from a valid date, so the check shows that a failed parse sets the status itself
        // and does not leave the old value looking valid.
        COleDateTime value(2000, 1, 1, 0, 0, 0);
        EXPECT_FALSE(value.ParseDateTime(text)) << text;
        EXPECT_EQ(value.GetStatus(), COleDateTime::invalid) << text;
    }
    COleDateTime dateOnly;
    // The flags drop the other half of a text that contains both: the date alone falls at
    // midnight, and the time alone falls on day 0.
    ASSERT_TRUE(dateOnly.ParseDateTime(L"2024-06-01 08:30", VAR_DATEVALUEONLY));
    EXPECT_EQ(dateOnly.GetHour(), 0);
    COleDateTime timeOnly;
    ASSERT_TRUE(timeOnly.ParseDateTime(L"2024-06-01 08:30", VAR_TIMEVALUEONLY));
    EXPECT_EQ(timeOnly.GetYear(), 1899);
    EXPECT_EQ(timeOnly.GetHour(), 8);
}

TEST(COleDateTime, DefaultFormatShowsOnlyTheMeaningfulParts)
{
    struct Case {
        COleDateTime value;
        DWORD flags;
        const wchar_t* expected;
    };
    // With no flags, a time of midnight is left out and so is day 0. When both hold, the time is
    // still shown, so the text is not empty. A flag forces one part whatever the value holds.
    const Case cases[] = {
        {COleDateTime(2024, 6, 1, 8, 30, 15), 0, L"6/1/2024 8:30:15 AM"},
        {COleDateTime(2024, 6, 1, 0, 0, 0), 0, L"6/1/2024"},
        {COleDateTime(1899, 12, 30, 20, 30, 0), 0, L"8:30:00 PM"},
        {COleDateTime(1899, 12, 30, 0, 0, 0), 0, L"12:00:00 AM"},
        {COleDateTime(2024, 6, 1, 12, 0, 0), VAR_DATEVALUEONLY, L"6/1/2024"},
        {COleDateTime(2024, 6, 1, 12, 0, 0), VAR_TIMEVALUEONLY, L"12:00:00 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value.Format(c.flags)), c.expected);
    // The null status formats as empty text, unlike the invalid status, which gives a message.
    COleDateTime nothing;
    nothing.SetStatus(COleDateTime::null);
    EXPECT_EQ(Text(nothing.Format()), L"");
}

TEST_F(CTimeTest, OleDateFromTimeAndFileTimeIsLocal)
{
    // The cast selects the constructor that takes seconds since 1970; the DATE constructor would
    // read the number as days. This test uses the fixture because both conversions apply the local
    // offset, two hours in July and one in January.
    COleDateTime fromTime(static_cast<__time64_t>(1721044800));  // 12:00 UTC in July
    EXPECT_EQ(fromTime.GetHour(), 14);
    COleDateTime fromFile(UnixMsToFileTime(1705320000LL * 1000));  // 12:00 UTC in January
    EXPECT_EQ(fromFile.GetHour(), 13);
    EXPECT_EQ(Text(fromFile.Format(L"%Y-%m-%d %H:%M:%S")), L"2024-01-15 13:00:00");
}

}  // namespace
