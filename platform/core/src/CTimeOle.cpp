/*
 * Implements date and span arithmetic, parsing and formatting on a DATE, a double counting days
 * from 1899-12-30. Input from calendar fields, system times and parsed text ends in SetDateTime,
 * where MakeDate checks the ranges and encodes the value; output goes the other way through
 * SplitDate, which rounds to whole seconds. Arithmetic and comparison first convert with ToLinear,
 * because the raw encoding does not run straight before day zero. Each value carries a status
 * beside its number, and when operands are combined, null takes precedence over invalid.
 */
#include "mfc/CTime.h"

#include "CTimeFormat.h"
#include "TimeCivil.h"

#include <cmath>
#include <cwctype>

namespace {

using vela_time::CivilFromDays;
using vela_time::DaysFromCivil;
using vela_time::DaysInMonth;
using vela_time::FloorDiv;

const std::int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);  // DATE 0, in days since 1970
constexpr double kMinDate = -657434.0;                          // 0100-01-01
constexpr double kMaxDate = 2958465.99999;                      // 9999-12-31 23:59:59

// A DATE keeps the time of day as a positive fraction even before 1899-12-30 (-1.25 is
// 1899-12-29 06:00); "linear" days make arithmetic and comparisons straight.
double ToLinear(DATE date)
{
    if (date >= 0)
        return date;
    // For -1.25, ceil gives -1 and the fraction 0.25 is added back, so the result is -0.75: a
    // quarter of the way into the day that starts at -1.
    double whole = std::ceil(date);
    return whole + (whole - date);
}

// Inverse of ToLinear. For -0.75, floor gives -1 with fraction 0.25, and the DATE is -1 - 0.25 =
// -1.25. From day zero on, both forms are equal.
DATE FromLinear(double linear)
{
    double whole = std::floor(linear);
    double fraction = linear - whole;
    return whole >= 0 ? linear : whole - fraction;
}

bool InRange(DATE date)
{
    // The extra day at the lower end admits times within the first day, whose fraction makes the
    // DATE smaller: 0100-01-01 18:00 is -657434.75. NaN and infinities are rejected, which the
    // rounding to an integer in SplitDate relies on.
    return std::isfinite(date) && date >= kMinDate - 1 && date <= kMaxDate;
}

// Leaves out untouched on failure. The order of the tests matters: DaysInMonth is called only once
// the month is known to be 1 to 12.
bool MakeDate(int year, int month, int day, int hour, int minute, int second, DATE& out)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(DaysInMonth(year, month)) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return false;
    double days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpochDays);
    // Seconds into the day over seconds per day: 06:00:00 is 21600 / 86400 = 0.25.
    double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    out = FromLinear(days + fraction);
    return true;
}

// Calendar view of a DATE. Months and dayOfYear count from 1, while dayOfWeek counts from 0 for
// Sunday; ToTm and the getters shift these to their own bases.
struct Fields {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

bool SplitDate(DATE date, Fields& f)
{
    if (!InRange(date))
        return false;
    // Most seconds have no exact binary fraction of a day, so truncating could show one second too
    // few. Rounding the total before splitting also carries correctly into minutes, hours and the
    // date.
    auto seconds = static_cast<std::int64_t>(std::llround(ToLinear(date) * 86400.0));
    // Floor division keeps inDay between 0 and 86399 for dates before day zero. Linear -0.75 is
    // -64800 seconds, which gives day -1 and 21600 seconds, or 1899-12-29 06:00.
    std::int64_t days = FloorDiv(seconds, 86400);
    std::int64_t inDay = seconds - days * 86400;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days + kOleEpochDays, y, m, d);
    f.year = static_cast<int>(y);
    f.month = static_cast<int>(m);
    f.day = static_cast<int>(d);
    f.hour = static_cast<int>(inDay / 3600);
    f.minute = static_cast<int>(inDay / 60 % 60);
    f.second = static_cast<int>(inDay % 60);
    // 1899-12-30 was a Saturday.
    f.dayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7);
    f.dayOfYear = static_cast<int>(days + kOleEpochDays - DaysFromCivil(y, 1, 1)) + 1;
    return true;
}

// A tm counts years from 1900 and both months and days of the year from 0, hence the shifts.
std::tm ToTm(const Fields& f)
{
    std::tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_wday = f.dayOfWeek;
    t.tm_yday = f.dayOfYear - 1;
    return t;
}

// Cursor over null-terminated text that it does not own. Copying a Scanner saves its position,
// which is how Parse looks ahead and backs out.
class Scanner {
public:
    explicit Scanner(const wchar_t* text) : p(text) {}

    void SkipSpaces()
    {
        while (*p == L' ' || *p == L'\t')
            ++p;
    }
    // Stops at nine digits because 999999999 still fits an int, so the multiplication cannot
    // overflow. Returns false for no digits or for a tenth one; in the latter case the cursor has
    // already moved.
    bool Number(int& value, int& digits)
    {
        value = 0;
        digits = 0;
        while (*p >= L'0' && *p <= L'9') {
            if (++digits > 9)
                return false;
            value = value * 10 + (*p++ - L'0');
        }
        return digits > 0;
    }
    bool Take(wchar_t c)
    {
        if (*p != c)
            return false;
        ++p;
        return true;
    }
    wchar_t Peek() const { return *p; }
    bool AtEnd() const { return *p == 0; }
    // "AM" or "PM" without case; 1 for PM, 0 for AM, -1 for none.
    int Meridiem()
    {
        wchar_t first = static_cast<wchar_t>(std::towupper(p[0]));
        // The second character is read only after the first matched a letter, so the test cannot
        // run past the terminator.
        if ((first == L'A' || first == L'P') && std::towupper(p[1]) == L'M') {
            p += 2;
            return first == L'P' ? 1 : 0;
        }
        return -1;
    }

private:
    const wchar_t* p;
};

// Reads hour:minute with optional seconds and AM or PM. Without a meridiem the ranges are not
// checked here; SetDateTime rejects values such as 25:70 later.
bool ParseTime(Scanner& in, int& hour, int& minute, int& second)
{
    int digits;
    second = 0;
    if (!in.Number(hour, digits) || !in.Take(L':') || !in.Number(minute, digits))
        return false;
    // Seconds may be left out together with their colon, but a colon must be followed by digits:
    // "10:20" passes and "10:20:" fails.
    if (in.Take(L':') && !in.Number(second, digits))
        return false;
    in.SkipSpaces();
    int meridiem = in.Meridiem();
    if (meridiem >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // Taking the hour modulo 12 first puts 12 AM at 0 and 12 PM at 12, while 3 PM becomes 15.
        hour = hour % 12 + (meridiem == 1 ? 12 : 0);
    }
    return true;
}

// Accepts a time alone, or a date with an optional time. The date is year first with - or /, or
// month/day/year with a four-digit year. Only the shape is checked, so 2024-13-40 passes here and
// fails in SetDateTime.
bool Parse(const wchar_t* text, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    Scanner in(text);
    in.SkipSpaces();
    // A time without a date belongs to day zero, 1899-12-30, so these defaults stand when only a
    // time is read.
    year = 1899;
    month = 12;
    day = 30;
    hour = minute = second = 0;

    int first, firstDigits;
    // The character after the first number decides between time and date. The probe reads ahead so
    // that ParseTime can still start from the hour; the date branch adopts the probe's position
    // instead.
    Scanner probe = in;
    if (!probe.Number(first, firstDigits))
        return false;
    if (probe.Peek() == L':') {
        if (!ParseTime(in, hour, minute, second))
            return false;
    } else {
        in = probe;
        wchar_t separator = in.Peek();
        int second_, third, digits2, digits3;
        // The same separator must appear twice, so 2024-03/05 is refused.
        if ((separator != L'-' && separator != L'/') || !in.Take(separator) || !in.Number(second_, digits2) ||
            !in.Take(separator) || !in.Number(third, digits3))
            return false;
        if (firstDigits == 4) {
            year = first;
            month = second_;
            day = third;
        } else if (separator == L'/' && digits3 == 4) {
            // With slashes and the year last, the month comes first: 3/5/2024 is March 5.
            month = first;
            day = second_;
            year = third;
        } else {
            return false;
        }
        bool separated = in.Take(L'T');
        if (!separated) {
            // Blanks announce a time only if more text follows them, so a date with trailing
            // spaces is still accepted as a date alone.
            Scanner before = in;
            in.SkipSpaces();
            separated = !in.AtEnd() && (before.Peek() == L' ' || before.Peek() == L'\t');
        }
        if (separated && !ParseTime(in, hour, minute, second))
            return false;
    }
    in.SkipSpaces();
    return in.AtEnd();
}

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    // The parts are summed without range checks, so 36 hours is simply 1.5 days.
    m_span = days + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    m_status = valid;
}

namespace {

// Every part of a span is cut from this one rounded total, so the parts agree with each other.
// Division truncates towards zero, so a negative span has no positive part: -1.5 days is -129600
// seconds, giving -1 day and -12 hours.
std::int64_t SpanSeconds(double span)
{
    return static_cast<std::int64_t>(std::llround(span * 86400.0));
}

}  // namespace

LONG COleDateTimeSpan::GetDays() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / 86400);
}

LONG COleDateTimeSpan::GetHours() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / 3600 % 24);
}

LONG COleDateTimeSpan::GetMinutes() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / 60 % 60);
}

LONG COleDateTimeSpan::GetSeconds() const
{
    return static_cast<LONG>(SpanSeconds(m_span) % 60);
}

CString COleDateTimeSpan::Format(LPCWSTR format) const
{
    if (m_status != valid)
        return CString();
    return CString(vela_time::FormatSpan(format, GetDays(), GetHours(), GetMinutes(), GetSeconds()).c_str());
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan result(m_span + other.m_span);
    // The sum is computed regardless, but the status decides whether it counts: a null operand
    // makes the result null, otherwise one invalid operand makes it invalid.
    if (m_status != valid || other.m_status != valid)
        result.m_status = (m_status == null || other.m_status == null) ? null : invalid;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const
{
    return *this + (-other);
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& other) const
{
    // Compares whole seconds, so rounding noise left by earlier arithmetic does not make equal
    // spans differ.
    return m_status == other.m_status && SpanSeconds(m_span) == SpanSeconds(other.m_span);
}

COleDateTime::COleDateTime(__time64_t time)
{
    std::tm fields{};
    // The value is stored as local wall-clock time; the DATE keeps no zone, so the original
    // instant cannot be told from it.
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &fields)) {
        m_status = invalid;
        return;
    }
    SetDateTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                fields.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime::COleDateTime(const FILETIME& time)
{
    FILETIME local;
    SYSTEMTIME fields;
    // A FILETIME counts in UTC, so it is moved to local time before being split into fields.
    // Fractions of a second are dropped.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &fields)) {
        m_status = invalid;
        return;
    }
    SetDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(static_cast<__time64_t>(PlatformTime()));
}

// Returns 0 on success and 1 on bad fields. A failure also resets the number to 0, so no earlier
// date survives behind the invalid status.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    DATE date;
    if (!MakeDate(year, month, day, hour, minute, second, date)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    m_dt = date;
    m_status = valid;
    return 0;
}

int COleDateTime::SetDate(int year, int month, int day)
{
    return SetDateTime(year, month, day, 0, 0, 0);
}

// Replaces the whole value: the date falls back to day zero instead of being kept.
int COleDateTime::SetTime(int hour, int minute, int second)
{
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

// On failure the caller's structure is left unchanged. Milliseconds are always 0 because SplitDate
// works in whole seconds.
bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const
{
    Fields f;
    if (m_status != valid || !SplitDate(m_dt, f))
        return false;
    time.wYear = static_cast<WORD>(f.year);
    time.wMonth = static_cast<WORD>(f.month);
    time.wDay = static_cast<WORD>(f.day);
    time.wDayOfWeek = static_cast<WORD>(f.dayOfWeek);
    time.wHour = static_cast<WORD>(f.hour);
    time.wMinute = static_cast<WORD>(f.minute);
    time.wSecond = static_cast<WORD>(f.second);
    time.wMilliseconds = 0;
    return true;
}

// Builds one getter per field. The member argument is an expression on the local f, which lets
// GetDayOfWeek add 1 and return 1 for Sunday. A value that is not valid, or is out of range,
// yields the error constant.
#define VELA_OLE_FIELD(name, member)                                            \
    int COleDateTime::name() const                                              \
    {                                                                           \
        Fields f;                                                               \
        return m_status == valid && SplitDate(m_dt, f) ? member : AFX_OLE_DATETIME_ERROR; \
    }
VELA_OLE_FIELD(GetYear, f.year)
VELA_OLE_FIELD(GetMonth, f.month)
VELA_OLE_FIELD(GetDay, f.day)
VELA_OLE_FIELD(GetHour, f.hour)
VELA_OLE_FIELD(GetMinute, f.minute)
VELA_OLE_FIELD(GetSecond, f.second)
VELA_OLE_FIELD(GetDayOfWeek, f.dayOfWeek + 1)
VELA_OLE_FIELD(GetDayOfYear, f.dayOfYear)
#undef VELA_OLE_FIELD

bool COleDateTime::ParseDateTime(LPCWSTR text, DWORD flags, LCID)
{
    int year, month, day, hour, minute, second;
    if (!text || !Parse(text, year, month, day, hour, minute, second)) {
        m_dt = 0;
        m_status = invalid;
        return false;
    }
    // The flags discard parts after the whole text has parsed, so a malformed time fails even when
    // only the date is wanted. With both flags set, the result is day zero at midnight.
    if (flags & VAR_DATEVALUEONLY)
        hour = minute = second = 0;
    if (flags & VAR_TIMEVALUEONLY) {
        year = 1899;
        month = 12;
        day = 30;
    }
    return SetDateTime(year, month, day, hour, minute, second) == 0;
}

CString COleDateTime::Format(DWORD flags, LCID) const
{
    if (m_status == null)
        return CString();
    Fields f;
    if (m_status != valid || !SplitDate(m_dt, f))
        return CString(L"Invalid DateTime");
    bool midnight = f.hour == 0 && f.minute == 0 && f.second == 0;
    bool noDate = f.year == 1899 && f.month == 12 && f.day == 30;
    // Day zero means "no date" and is hidden unless the date is asked for; midnight is hidden when
    // a date is shown. A plain DATE of 0 therefore prints "12:00:00 AM", and 2024-03-05 00:00
    // prints "3/5/2024".
    bool showDate = !(flags & VAR_TIMEVALUEONLY) && (!noDate || (flags & VAR_DATEVALUEONLY));
    bool showTime = !(flags & VAR_DATEVALUEONLY) && (!midnight || !showDate);
    CString text;
    if (showDate)
        text.Format(L"%d/%d/%d", f.month, f.day, f.year);
    if (showTime) {
        CString time;
        time.Format(L"%d:%02d:%02d %s", f.hour % 12 == 0 ? 12 : f.hour % 12, f.minute, f.second,
                    f.hour < 12 ? L"AM" : L"PM");
        if (showDate)
            text += L" ";
        text += time;
    }
    return text;
}

CString COleDateTime::Format(LPCWSTR format) const
{
    if (m_status == null)
        return CString();
    Fields f;
    if (m_status != valid || !SplitDate(m_dt, f))
        return CString(L"Invalid DateTime");
    return CString(vela_time::FormatTm(format, ToTm(f), std::wstring()).c_str());
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime result;
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        result.m_status = (m_status == null || span.m_status == COleDateTimeSpan::null) ? null : invalid;
        return result;
    }
    // Added in linear form: -1.25 plus half a day is -0.75 + 0.5 = -0.25, encoded as -1.75, which
    // is 18:00 on the same day. Adding to the raw DATE would have moved the time backwards.
    result.m_dt = FromLinear(ToLinear(m_dt) + span.m_span);
    if (!InRange(result.m_dt))
        result.m_status = invalid;
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const
{
    return *this + (-span);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    COleDateTimeSpan span(ToLinear(m_dt) - ToLinear(other.m_dt));
    if (m_status != valid || other.m_status != valid)
        span.m_status = (m_status == null || other.m_status == null) ? COleDateTimeSpan::null : COleDateTimeSpan::invalid;
    return span;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Rounded to whole seconds, so values reached by different arithmetic still match. The status
    // must be the same too.
    return m_status == other.m_status && std::llround(ToLinear(m_dt) * 86400.0) == std::llround(ToLinear(other.m_dt) * 86400.0);
}

bool COleDateTime::operator<(const COleDateTime& other) const
{
    // Raw DATEs would sort times within an early day in reverse: -1.75 is 18:00 and -1.25 is 06:00
    // of the same day.
    return ToLinear(m_dt) < ToLinear(other.m_dt);
}
