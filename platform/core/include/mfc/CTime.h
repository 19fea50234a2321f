#pragma once
// MFC's time classes. CTime is a 64-bit count of seconds since 1970-01-01 UTC read in the
// process's local time zone (win/Time.h); CTimeSpan a signed count of seconds. COleDateTime is an
// OLE DATE: days since 1899-12-30 as a double, the fraction being the time of day, with no zone.
// "Now" comes from the platform clock, so tests can set it.
//
// Where MFC asserts or throws on fields out of range, these classes give an invalid value instead:
// CTime holds -1 (GetTime() == -1) and COleDateTime takes the status invalid.

#include "mfc/CString.h"
#include "win/Time.h"
#include "win/Types.h"

#include <cstdint>
#include <ctime>

using __time64_t = std::int64_t;
using DATE = double;

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(__time64_t seconds) : span(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds);

    LONGLONG GetDays() const { return span / 86400; }
    LONGLONG GetTotalHours() const { return span / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return span / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return span; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const { return span; }

    // %D days, %H hours (00..23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCWSTR format) const;

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(span + other.span); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(span - other.span); }
    CTimeSpan& operator+=(CTimeSpan other) { span += other.span; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) { span -= other.span; return *this; }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    __time64_t span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(__time64_t time) : value(time) {}
    // Local time; dst < 0 lets the zone decide, 0 is standard time, > 0 daylight time.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    CTime(const SYSTEMTIME& time, int dst = -1);
    // A file time is UTC; the result is the same instant.
    CTime(const FILETIME& time, int dst = -1);

    static CTime GetCurrentTime();

    __time64_t GetTime() const { return value; }
    bool GetLocalTm(std::tm* out) const;
    bool GetGmtTm(std::tm* out) const;
    bool GetAsSystemTime(SYSTEMTIME& time) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday .. 7 = Saturday.
    int GetDayOfWeek() const;

    // strftime codes of the Microsoft runtime in the C locale (%a %A %b %B %c %d %H %I %j %m %M %p
    // %S %U %w %W %x %X %y %Y %z %Z %%, and the # flag that drops leading zeros), local time.
    CString Format(LPCWSTR format) const;
    CString FormatGmt(LPCWSTR format) const;

    CTime operator+(CTimeSpan span) const { return CTime(value + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(value - span.GetTimeSpan()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(value - other.value); }
    CTime& operator+=(CTimeSpan span) { value += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { value -= span.GetTimeSpan(); return *this; }
    auto operator<=>(const CTime&) const = default;

private:
    __time64_t value = 0;
};

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds);

    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    // As CTimeSpan::Format.
    CString Format(LPCWSTR format) const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }
    bool operator==(const COleDateTimeSpan& other) const;
    auto operator<=>(const COleDateTimeSpan& other) const { return m_span <=> other.m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;
};

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(__time64_t time);
    COleDateTime(const SYSTEMTIME& time);
    // A file time is UTC; it becomes local time, as MFC converts it.
    COleDateTime(const FILETIME& time);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // The local time now, to the second.
    static COleDateTime GetCurrentTime();

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 on success; on failure the value becomes invalid and 1 is returned. Years 100..9999.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);
    int SetTime(int hour, int minute, int second);

    bool GetAsSystemTime(SYSTEMTIME& time) const;
    // Field getters give -1 (AFX_OLE_DATETIME_ERROR) for a value that is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;  // 1 = January 1

    // Reads "2024-06-01", "2024/6/1", "2024-06-01 08:30[:15]", "2024-06-01T08:30:15",
    // "6/1/2024 [8:30[:15] [AM|PM]]" and a time alone ("08:30[:15] [AM|PM]", date 1899-12-30).
    // False and status invalid for anything else.
    bool ParseDateTime(LPCWSTR text, DWORD flags = 0, LCID locale = 0);

    // Without a format: "M/D/YYYY h:mm:ss AM", the date alone at midnight, the time alone on
    // 1899-12-30; an invalid value gives "Invalid DateTime", a null one "".
    CString Format(DWORD flags = 0, LCID locale = 0) const;
    // strftime codes as CTime::Format, without a time zone.
    CString Format(LPCWSTR format) const;

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& other) const;
    bool operator==(const COleDateTime& other) const;
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }
    operator DATE() const { return m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001;
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;
constexpr int AFX_OLE_DATETIME_ERROR = -1;
