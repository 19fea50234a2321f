/*
 * Converts between calendar fields, Win32 time structures and a count of seconds since 1970, and
 * formats times and spans. A CTime keeps only that count; each field getter works it out again in
 * local time through GetLocalTm. Invalid input to the constructors is stored as -1, while a failed
 * conversion gives -1, false or empty text depending on the method.
 */
#include "mfc/CTime.h"

#include "CTimeFormat.h"

namespace {

// Days are checked only against 31, whatever the month, and a second of 60 is refused.
bool FieldsInRange(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

__time64_t FromLocalFields(int year, int month, int day, int hour, int minute, int second, int dst)
{
    if (!FieldsInRange(year, month, day, hour, minute, second))
        return -1;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative dst lets mktime decide whether summer time applies; other values are reduced to 0
    // or 1.
    fields.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    // mktime carries an overflowing day into the next month (February 30 is March 1), as MFC does.
    return PlatformMkTime(&fields);
}

std::wstring ZoneName(const std::tm& fields)
{
    std::wstring zone;
    // Going through unsigned char keeps bytes above 0x7F from turning into negative values. A null
    // zone gives an empty name.
    for (const char* p = fields.tm_zone; p && *p; ++p)
        zone += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return zone;
}

}  // namespace

// Widening comes before the multiplication: 25000 days are 2160000000 seconds, too many for 32
// bits. One day, 2 hours, 3 minutes and 4 seconds give 93784.
CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds)
    : span(static_cast<__time64_t>(days) * 86400 + static_cast<__time64_t>(hours) * 3600 +
           static_cast<__time64_t>(minutes) * 60 + seconds)
{
}

CString CTimeSpan::Format(LPCWSTR format) const
{
    return CString(vela_time::FormatSpan(format, GetDays(), GetHours(), GetMinutes(), GetSeconds()).c_str());
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : value(FromLocalFields(year, month, day, hour, minute, second, dst))
{
}

CTime::CTime(const SYSTEMTIME& time, int dst)
    : CTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, dst)
{
}

CTime::CTime(const FILETIME& time, int)
{
    std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Such a value would be negative as a signed 64-bit number, so it is rejected before the
    // conversion.
    if (ticks > 0x7FFFFFFFFFFFFFFFull) {
        value = -1;
        return;
    }
    std::int64_t ms = FileTimeToUnixMs(time);
    // Rounds down on both sides of 1970. Plain division rounds towards zero, so -1500 ms would
    // become -1; adding 999 first gives -2, while 1999 ms gives 1.
    value = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<__time64_t>(PlatformTime()));
}

bool CTime::GetLocalTm(std::tm* out) const
{
    return out && PlatformLocalTime(static_cast<std::time_t>(value), out);
}

bool CTime::GetGmtTm(std::tm* out) const
{
    return out && PlatformGmTime(static_cast<std::time_t>(value), out);
}

bool CTime::GetAsSystemTime(SYSTEMTIME& time) const
{
    std::tm fields{};
    // SYSTEMTIME covers the years 1601 to 30827. Outside them, or when the conversion fails, the
    // caller's structure is left unchanged.
    if (!GetLocalTm(&fields) || fields.tm_year + 1900 < 1601 || fields.tm_year + 1900 > 30827)
        return false;
    time.wYear = static_cast<WORD>(fields.tm_year + 1900);
    time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time.wDay = static_cast<WORD>(fields.tm_mday);
    time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time.wHour = static_cast<WORD>(fields.tm_hour);
    time.wMinute = static_cast<WORD>(fields.tm_min);
    time.wSecond = static_cast<WORD>(fields.tm_sec);
    // The stored value has whole seconds only.
    time.wMilliseconds = 0;
    return true;
}

int CTime::GetYear() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_year + 1900 : -1;
}

int CTime::GetMonth() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_mon + 1 : -1;
}

int CTime::GetDay() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_mday : -1;
}

int CTime::GetHour() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_hour : -1;
}

int CTime::GetMinute() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_min : -1;
}

int CTime::GetSecond() const
{
    std::tm fields{};
    return GetLocalTm(&fields) ? fields.tm_sec : -1;
}

int CTime::GetDayOfWeek() const
{
    std::tm fields{};
    // tm_wday starts at 0 for Sunday, so the result runs from 1 for Sunday to 7 for Saturday.
    return GetLocalTm(&fields) ? fields.tm_wday + 1 : -1;
}

CString CTime::Format(LPCWSTR format) const
{
    std::tm fields{};
    if (!GetLocalTm(&fields))
        return CString();
    // The zone name comes from the converted fields, so it fits the date being formatted and not
    // today's.
    return CString(vela_time::FormatTm(format, fields, ZoneName(fields)).c_str());
}

CString CTime::FormatGmt(LPCWSTR format) const
{
    std::tm fields{};
    if (!GetGmtTm(&fields))
        return CString();
    // The fields are in UTC here, so the zone name is given directly.
    return CString(vela_time::FormatTm(format, fields, L"UTC").c_str());
}
