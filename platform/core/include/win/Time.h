#pragma once
// The platform clock. Every "now" of the program comes from here, never from the C library or
// std::chrono, so that tests can run time forward.
//
// Real mode (the default) reads the monotonic and the wall clocks of the system; the only cost on
// top is one relaxed atomic load. Virtual mode, set by a test, freezes both clocks: they move only
// when the test calls PlatformClock::Advance. Sleep, SleepEx and every timed wait of win/Sync.h
// measure their time-out on this clock, so in virtual mode a thread that sleeps 5 ms wakes when
// the clock has been advanced by 5 ms and not before; a signalled object still wakes a waiter at
// once, whatever the clock does.
//
// Local time follows the process's time zone (the TZ rules of the C library). Tests set it with
// PlatformClock::SetTimeZone("UTC") or a POSIX TZ text such as "CET-1CEST,M3.5.0,M10.5.0/3" for
// results that do not depend on the machine.

#include "win/Types.h"

#include <cstdint>
#include <ctime>
#include <functional>

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// 10 MHz, as on most Windows machines: one count is 100 ns.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);
// Moves the wall clock of virtual mode; in real mode the system clock is not ours to set and the
// call fails with ERROR_PRIVILEGE_NOT_HELD.
BOOL SetLocalTime(const SYSTEMTIME* time);
BOOL SetSystemTime(const SYSTEMTIME* time);

// Seconds since 1970-01-01 UTC on the platform clock: the program's replacement for time(NULL).
std::time_t PlatformTime(std::time_t* out = nullptr);
std::int64_t _time64(std::int64_t* out);

// localtime/gmtime/mktime in the process's time zone. False (or -1) when the value has no
// broken-down form or the fields give no time.
bool PlatformLocalTime(std::time_t time, std::tm* out);
bool PlatformGmTime(std::time_t time, std::tm* out);
std::time_t PlatformMkTime(std::tm* fields);
std::time_t PlatformMkGmTime(std::tm* fields);

struct TIME_ZONE_INFORMATION;
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
// Only the process's own time zone is supported: the zone argument must be null.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     LPSYSTEMTIME localTime);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     LPSYSTEMTIME universalTime);
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

// Sleep(0) gives up the rest of the time slice. Both return early when the calling thread has been
// asked to stop (see PlatformThreadStopRequested in win/Threads.h); SleepEx then returns 0 as well,
// since no completion routines exist here.
void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Conversions between the clock's units, for code that stores times as numbers.
constexpr std::int64_t kFileTimeTicksPerMs = 10000;
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME ticks
std::int64_t FileTimeToUnixMs(const FILETIME& time);
FILETIME UnixMsToFileTime(std::int64_t unixMs);

class PlatformClock {
public:
    using AdvanceListener = std::function<void(ULONGLONG tickNow)>;

    // Virtual mode from a wall-clock start (ms since 1970-01-01 UTC, or a local time in the
    // process's time zone) and a tick-count start. Waiters already blocked re-measure their
    // time-outs on the new clock.
    static void SetVirtual(std::int64_t startUnixMs, ULONGLONG startTick = 0);
    static void SetVirtual(const SYSTEMTIME& startLocalTime, ULONGLONG startTick = 0);
    static void SetReal();
    static bool IsVirtual();

    // Virtual mode only (ignored in real mode): moves both clocks forward, wakes every waiter
    // whose time-out has come, then calls the listeners in the order they were added, on the
    // calling thread and outside every lock.
    static void Advance(ULONGLONG milliseconds);

    // A listener may add or remove listeners; a removed listener is not called again once
    // RemoveAdvanceListener has returned, unless it is running on another thread at that moment.
    static int AddAdvanceListener(AdvanceListener listener);
    static void RemoveAdvanceListener(int id);

    // Test helpers for virtual mode. Each lets the platform's threads run until they all wait
    // again before it looks at the predicate or advances: advancing while a thread still runs
    // would move its time-outs past it. A thread that does not wait again within the settling
    // limit (a minute of real time) is a fault of the test or of the code under it, never load:
    // the helper says so on standard error and ends the process instead of running ahead.
    // AdvanceUntil advances stepMs at a time until the predicate holds (true) or budgetMs have
    // been advanced without it holding (false).
    static bool AdvanceUntil(const std::function<bool()>& predicate, ULONGLONG stepMs, ULONGLONG budgetMs);
    static void RunFor(ULONGLONG milliseconds, ULONGLONG stepMs = 1);
    // Waits (in real time, at most realTimeoutMs, or the settling limit) until every thread made
    // by CreateThread is blocked in a platform wait or sleep that nothing has woken since. True
    // when settled.
    static bool Settle();
    static bool Settle(DWORD realTimeoutMs);
    // The settling limit, for the tests of these helpers.
    static void SetSettleLimit(DWORD realMs);

    // The process's time zone as a POSIX TZ text ("UTC", "CET-1CEST,M3.5.0,M10.5.0/3");
    // null or empty goes back to the system's zone. Call it before other threads read local time.
    static void SetTimeZone(const char* tz);

    // Milliseconds since 1970-01-01 UTC on the platform clock.
    static std::int64_t NowUnixMs();
};
