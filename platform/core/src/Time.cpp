/*
 * Supplies the Windows time calls from one clock that is either the system's or a virtual one
 * moved by hand. Every reading goes through ClockTick or NowUnixMs, apart from the real-time
 * performance counter; in virtual mode both add the same advanced amount to their own start value.
 * Advance moves that amount, wakes the waiters and then calls the listeners, while AdvanceUntil
 * alternates it with Settle so threads can react to each step. Conversions meet in milliseconds
 * since 1970, with zone rules taken from the C library under a lock on TZ.
 */
#include "win/Time.h"

#include "SyncWait.h"
#include "TimeCivil.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

#include "win/LastError.h"

namespace {

// Selects the clock. The virtual time is a start value plus virtualAdvanced: with a start tick of
// 1000, Advance(250) makes the tick 1250.
std::atomic<bool> virtualMode{false};
// Changes with every switch of mode, so waiters can re-measure their time-outs.
std::atomic<std::uint64_t> clockEpoch{0};
std::atomic<std::uint64_t> virtualTickStart{0};
std::atomic<std::int64_t> virtualUnixStart{0};
std::atomic<std::uint64_t> virtualAdvanced{0};
// How long the test helpers wait for the platform's threads to wait again. Generous: settling
// returns as soon as the threads wait, so only a thread that never does spends it.
std::atomic<DWORD> settleLimitMs{60000};

// Guards the TZ variable against readers while a test changes it.
std::shared_mutex& ZoneLock()
{
    // Shared by calls that read the zone, exclusive for SetTimeZone.
    static std::shared_mutex lock;
    return lock;
}

// Callbacks run after each Advance. They are held by shared_ptr so that a copy of the list keeps
// one alive even if it is removed while being called.
struct ListenerTable {
    std::mutex lock;
    // Counts up without reusing ids, so an id still in the list means the very same listener.
    int nextId = 1;
    // Guarded by lock.
    std::vector<std::pair<int, std::shared_ptr<PlatformClock::AdvanceListener>>> entries;
};

ListenerTable& Listeners()
{
    static auto* table = new ListenerTable();
    return *table;
}

std::uint64_t RealTickMs()
{
    // The steady clock does not jump when the system's date is changed, which suits measuring
    // intervals.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::int64_t RealUnixMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
}

using vela_time::CivilFromDays;
using vela_time::DaysFromCivil;
using vela_time::DaysInMonth;
using vela_time::FloorDiv;

constexpr std::int64_t kMsPerDay = 86400000;
// The largest value that stays positive when cast to a signed 64-bit number, as the conversions
// do.
constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

void FailWith(DWORD error)
{
    SetLastError(error);
}

constexpr DWORD kErrorPrivilegeNotHeld = 1314;

bool ValidSystemTime(const SYSTEMTIME& t)
{
    // The month is checked before DaysInMonth is asked, so that call gets 1 to 12. wDayOfWeek is
    // not looked at; a leap second of 60 is refused.
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

std::int64_t SystemTimeToUnixMs(const SYSTEMTIME& t)
{
    // Expects a checked date. 1970-01-02 01:00:00.500 gives 86400000 + 3600000 + 500 = 90000500.
    return DaysFromCivil(t.wYear, t.wMonth, t.wDay) * kMsPerDay +
           ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000LL + t.wMilliseconds;
}

SYSTEMTIME UnixMsToSystemTime(std::int64_t ms)
{
    // Floor division keeps the time of day from 0 to 86399999 before 1970 too: -1 ms is day -1
    // with 86399999 ms, or 23:59:59.999 on 1969-12-31. The weekday sum adds 11 so a negative
    // remainder stays positive: day -1 gives 10 % 7 = 3, a Wednesday.
    std::int64_t days = FloorDiv(ms, kMsPerDay);
    std::int64_t inDay = ms - days * kMsPerDay;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    // 1970-01-01 was a Thursday.
    t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
    t.wHour = static_cast<WORD>(inDay / 3600000);
    t.wMinute = static_cast<WORD>(inDay / 60000 % 60);
    t.wSecond = static_cast<WORD>(inDay / 1000 % 60);
    t.wMilliseconds = static_cast<WORD>(inDay % 1000);
    return t;
}

std::uint64_t FileTimeValue(const FILETIME& t)
{
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME MakeFileTime(std::uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// The zone's offset east of UTC, in seconds, at a UTC instant.
bool UtcOffsetAt(std::int64_t unixSeconds, long& offset)
{
    // The offset includes summer time if it applies at that instant. On failure the caller's value
    // is left as it was, so callers start it at 0.
    std::tm fields{};
    if (!PlatformLocalTime(static_cast<std::time_t>(unixSeconds), &fields))
        return false;
    offset = fields.tm_gmtoff;
    return true;
}

// A local wall time (as ms counted like UTC) to a UTC instant; -1 when the zone gives none.
bool LocalMsToUnixMs(std::int64_t localMs, std::int64_t& unixMs)
{
    // The wall time is split into fields as if it were UTC, and mktime then reads those fields as
    // local time. In a zone two hours east, 12:00:00.250 becomes 10:00:00.250 UTC.
    std::int64_t seconds = FloorDiv(localMs, 1000);
    // mktime works in whole seconds, so the milliseconds are set aside and added back at the end.
    std::int64_t fraction = localMs - seconds * 1000;
    std::tm fields{};
    if (!PlatformGmTime(static_cast<std::time_t>(seconds), &fields))
        return false;
    // A negative value makes mktime work out for itself whether summer time applies.
    fields.tm_isdst = -1;
    std::tm probe = fields;
    std::time_t utc = PlatformMkTime(&probe);
    if (utc == static_cast<std::time_t>(-1)) {
        // -1 is also one second before the epoch: tell the two apart by the fields.
        if (!(probe.tm_year == 69 && probe.tm_mon == 11 && probe.tm_mday == 31))
            return false;
    }
    unixMs = static_cast<std::int64_t>(utc) * 1000 + fraction;
    return true;
}

}  // namespace

namespace vela_sync {

std::uint64_t ClockTick()
{
    if (!virtualMode.load(std::memory_order_relaxed))
        return RealTickMs();
    // The mode is read first; tick and wall clock share virtualAdvanced, so they move in step.
    return virtualTickStart.load(std::memory_order_relaxed) + virtualAdvanced.load(std::memory_order_acquire);
}

std::uint64_t ClockEpoch()
{
    return clockEpoch.load(std::memory_order_acquire);
}

bool ClockIsVirtual()
{
    return virtualMode.load(std::memory_order_relaxed);
}

}  // namespace vela_sync

std::int64_t FileTimeToUnixMs(const FILETIME& time)
{
    // Rounds down, so an instant half a millisecond before 1970 becomes -1 and not 0.
    return FloorDiv(static_cast<std::int64_t>(FileTimeValue(time)) - kFileTimeUnixEpoch, kFileTimeTicksPerMs);
}

FILETIME UnixMsToFileTime(std::int64_t unixMs)
{
    return MakeFileTime(static_cast<std::uint64_t>(unixMs * kFileTimeTicksPerMs + kFileTimeUnixEpoch));
}

std::int64_t PlatformClock::NowUnixMs()
{
    if (!virtualMode.load(std::memory_order_relaxed))
        return RealUnixMs();
    return virtualUnixStart.load(std::memory_order_relaxed) +
           static_cast<std::int64_t>(virtualAdvanced.load(std::memory_order_acquire));
}

void PlatformClock::SetVirtual(std::int64_t startUnixMs, ULONGLONG startTick)
{
    // The start values and the zeroed advance are stored before the mode changes. The epoch then
    // rises and everyone is woken, so threads waiting on the old clock measure their time-outs
    // anew.
    virtualTickStart.store(startTick, std::memory_order_relaxed);
    virtualUnixStart.store(startUnixMs, std::memory_order_relaxed);
    virtualAdvanced.store(0, std::memory_order_relaxed);
    virtualMode.store(true, std::memory_order_relaxed);
    clockEpoch.fetch_add(1, std::memory_order_acq_rel);
    vela_sync::WakeAll();
}

void PlatformClock::SetVirtual(const SYSTEMTIME& startLocalTime, ULONGLONG startTick)
{
    std::int64_t unixMs = 0;
    // The start is read in the current time zone, so SetTimeZone has to come first if the test
    // needs one. An invalid or unconvertible time falls back to 1970-01-01 UTC.
    if (!ValidSystemTime(startLocalTime) || !LocalMsToUnixMs(SystemTimeToUnixMs(startLocalTime), unixMs))
        unixMs = 0;
    SetVirtual(unixMs, startTick);
}

void PlatformClock::SetReal()
{
    virtualMode.store(false, std::memory_order_relaxed);
    clockEpoch.fetch_add(1, std::memory_order_acq_rel);
    vela_sync::WakeAll();
}

bool PlatformClock::IsVirtual()
{
    return virtualMode.load(std::memory_order_relaxed);
}

void PlatformClock::Advance(ULONGLONG milliseconds)
{
    // Real time cannot be pushed, so the call does nothing in that mode, listeners included.
    if (!virtualMode.load(std::memory_order_relaxed))
        return;
    std::uint64_t now;
    {
        // Under the wait lock, so that a waiter between its deadline check and its sleep cannot
        // miss the wake-up.
        std::lock_guard guard(KernelWaitLock());
        virtualAdvanced.fetch_add(milliseconds, std::memory_order_acq_rel);
        vela_sync::WakeAllLocked();
        now = vela_sync::ClockTick();
    }
    ListenerTable& table = Listeners();
    // Listeners are called from a copy with no lock held, so they may add or remove listeners
    // themselves. One added during this round is first called by the next Advance.
    std::vector<std::pair<int, std::shared_ptr<AdvanceListener>>> snapshot;
    {
        std::lock_guard guard(table.lock);
        snapshot = table.entries;
    }
    for (auto& [id, listener] : snapshot) {
        bool live;
        {
            std::lock_guard guard(table.lock);
            // Checked again just before each call, so a listener removed by an earlier one in the
            // same round is skipped.
            live = std::any_of(table.entries.begin(), table.entries.end(),
                               [id = id](const auto& entry) { return entry.first == id; });
        }
        if (live)
            (*listener)(now);
    }
}

int PlatformClock::AddAdvanceListener(AdvanceListener listener)
{
    ListenerTable& table = Listeners();
    std::lock_guard guard(table.lock);
    int id = table.nextId++;
    table.entries.emplace_back(id, std::make_shared<AdvanceListener>(std::move(listener)));
    return id;
}

void PlatformClock::RemoveAdvanceListener(int id)
{
    ListenerTable& table = Listeners();
    std::lock_guard guard(table.lock);
    // An unknown id changes nothing. A call already under way on another thread may still be
    // running when this returns.
    std::erase_if(table.entries, [id](const auto& entry) { return entry.first == id; });
}

bool PlatformClock::Settle() { return Settle(settleLimitMs.load(std::memory_order_relaxed)); }

void PlatformClock::SetSettleLimit(DWORD realMs) { settleLimitMs.store(realMs, std::memory_order_relaxed); }

bool PlatformClock::Settle(DWORD realTimeoutMs)
{
    // Measured on the real steady clock, because the virtual one stands still here. The first
    // check comes before the deadline test, so a limit of 0 still looks once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    for (;;) {
        {
            std::lock_guard guard(KernelWaitLock());
            if (vela_sync::AllCountedThreadsIdleLocked())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Sleeps with the wait lock released, or the threads being waited for could not get back
        // into their waits.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool PlatformClock::AdvanceUntil(const std::function<bool()>& predicate, ULONGLONG stepMs, ULONGLONG budgetMs)
{
    // A step of 0 would add nothing to advanced, and a loop with budget left would not end.
    stepMs = std::max<ULONGLONG>(stepMs, 1);
    ULONGLONG advanced = 0;
    for (;;) {
        // Settling before each test lets the predicate see what the threads did with the last
        // step.
        if (!Settle()) {
            std::fprintf(stderr,
                         "A thread has not waited again within %lu ms of real time: the virtual clock cannot "
                         "advance without running ahead of it.\n",
                         static_cast<unsigned long>(settleLimitMs.load(std::memory_order_relaxed)));
            std::abort();
        }
        if (predicate())
            return true;
        if (advanced >= budgetMs)
            return false;
        // The last step is cut to fit: a budget of 250 with steps of 100 advances 100, 100 and 50,
        // and the predicate is tested once more after it.
        ULONGLONG step = std::min(stepMs, budgetMs - advanced);
        Advance(step);
        advanced += step;
    }
}

void PlatformClock::RunFor(ULONGLONG milliseconds, ULONGLONG stepMs)
{
    // The predicate never holds, so the whole budget is spent, and the threads have settled after
    // the final step when this returns.
    AdvanceUntil([] { return false; }, stepMs, milliseconds);
}

void PlatformClock::SetTimeZone(const char* tz)
{
    // A null or empty name removes TZ and brings back the system's zone. tzset is called at once
    // because localtime_r need not re-read the variable.
    std::unique_lock guard(ZoneLock());
    if (tz && *tz)
        ::setenv("TZ", tz, 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so it wraps to 0 after about 49.7 days; unsigned subtraction still
    // gives correct shorter intervals.
    return static_cast<DWORD>(vela_sync::ClockTick());
}

ULONGLONG GetTickCount64()
{
    return vela_sync::ClockTick();
}

DWORD timeGetTime()
{
    return static_cast<DWORD>(vela_sync::ClockTick());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    if (virtualMode.load(std::memory_order_relaxed)) {
        // Both branches count units of 100 ns, to match the frequency of 10000000 per second. One
        // virtual millisecond is 10000 counts.
        count->QuadPart = static_cast<LONGLONG>(vela_sync::ClockTick() * 10000);
    } else {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count();
        count->QuadPart = ns / 100;
    }
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 10000000;
    return TRUE;
}

void GetSystemTime(LPSYSTEMTIME time)
{
    if (time)
        *time = UnixMsToSystemTime(PlatformClock::NowUnixMs());
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    std::int64_t now = PlatformClock::NowUnixMs();
    // Stays 0 if the zone gives no answer, and the result is then UTC.
    long offset = 0;
    UtcOffsetAt(FloorDiv(now, 1000), offset);
    *time = UnixMsToSystemTime(now + offset * 1000LL);
}

void GetSystemTimeAsFileTime(LPFILETIME time)
{
    if (time)
        *time = UnixMsToFileTime(PlatformClock::NowUnixMs());
}

BOOL SetSystemTime(const SYSTEMTIME* time)
{
    if (!time || !ValidSystemTime(*time)) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With the real clock the call is refused as if the privilege were lacking, so the host's time
    // is not touched.
    if (!virtualMode.load(std::memory_order_relaxed)) {
        FailWith(kErrorPrivilegeNotHeld);
        return FALSE;
    }
    // The start moves and the advance stays: with 5000 ms advanced, the start becomes the wanted
    // time minus 5000. Tick counts, and the time-outs built on them, do not jump.
    virtualUnixStart.store(SystemTimeToUnixMs(*time) -
                               static_cast<std::int64_t>(virtualAdvanced.load(std::memory_order_acquire)),
                           std::memory_order_relaxed);
    return TRUE;
}

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    SYSTEMTIME universal;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, time, &universal))
        return FALSE;
    return SetSystemTime(&universal);
}

std::time_t PlatformTime(std::time_t* out)
{
    // Rounds down to whole seconds, also for times before 1970.
    auto now = static_cast<std::time_t>(FloorDiv(PlatformClock::NowUnixMs(), 1000));
    if (out)
        *out = now;
    return now;
}

std::int64_t _time64(std::int64_t* out)
{
    std::int64_t now = FloorDiv(PlatformClock::NowUnixMs(), 1000);
    if (out)
        *out = now;
    return now;
}

bool PlatformLocalTime(std::time_t time, std::tm* out)
{
    if (!out)
        return false;
    std::shared_lock guard(ZoneLock());
    return ::localtime_r(&time, out) != nullptr;
}

bool PlatformGmTime(std::time_t time, std::tm* out)
{
    // Takes no zone lock, as UTC does not depend on TZ.
    return out && ::gmtime_r(&time, out) != nullptr;
}

std::time_t PlatformMkTime(std::tm* fields)
{
    if (!fields)
        return static_cast<std::time_t>(-1);
    std::shared_lock guard(ZoneLock());
    // mktime also normalizes the caller's fields in place, for example turning 32 January into 1
    // February.
    return std::mktime(fields);
}

std::time_t PlatformMkGmTime(std::tm* fields)
{
    if (!fields)
        return static_cast<std::time_t>(-1);
    return ::timegm(fields);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime || !ValidSystemTime(*systemTime)) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = UnixMsToFileTime(SystemTimeToUnixMs(*systemTime));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    // Values with the top bit set are refused, since they would turn negative in the signed
    // arithmetic. Anything finer than a millisecond is dropped.
    if (!fileTime || !systemTime || FileTimeValue(*fileTime) > kMaxFileTime) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *systemTime = UnixMsToSystemTime(FileTimeToUnixMs(*fileTime));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (!fileTime || !localFileTime) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::uint64_t value = FileTimeValue(*fileTime);
    long offset = 0;
    // Uses the offset in force at the given instant. One hour east adds 3600 * 10000000 units; a
    // western offset works through unsigned wrap-around. A value beyond the limit is passed on
    // unchanged.
    if (value <= kMaxFileTime && !UtcOffsetAt(FloorDiv(FileTimeToUnixMs(*fileTime), 1000), offset))
        offset = 0;
    *localFileTime = MakeFileTime(value + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) * 10000000));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime)
{
    if (!localFileTime || !fileTime || FileTimeValue(*localFileTime) > kMaxFileTime) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t unixMs;
    // The zone conversion works in milliseconds, so the rest is carried around it: 1234567 units
    // past a second are 123 ms, and the remaining 4567 are added back afterwards.
    std::int64_t localMs = FileTimeToUnixMs(*localFileTime);
    if (!LocalMsToUnixMs(localMs, unixMs)) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Keep the 100 ns remainder that the ms conversion dropped.
    std::int64_t remainder = static_cast<std::int64_t>(FileTimeValue(*localFileTime)) - kFileTimeUnixEpoch -
                             localMs * kFileTimeTicksPerMs;
    *fileTime = MakeFileTime(static_cast<std::uint64_t>(unixMs * kFileTimeTicksPerMs + kFileTimeUnixEpoch + remainder));
    return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     LPSYSTEMTIME localTime)
{
    FILETIME utc, local;
    // An explicit zone is refused; null stands for the process's own zone. The chain below stops
    // at the first step that fails and leaves that step's error set.
    if (zone || !universalTime || !localTime) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SystemTimeToFileTime(universalTime, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
           FileTimeToSystemTime(&local, localTime);
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     LPSYSTEMTIME universalTime)
{
    FILETIME local, utc;
    if (zone || !localTime || !universalTime) {
        FailWith(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SystemTimeToFileTime(localTime, &local) && LocalFileTimeToFileTime(&local, &utc) &&
           FileTimeToSystemTime(&utc, universalTime);
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    std::uint64_t a = FileTimeValue(*first);
    std::uint64_t b = FileTimeValue(*second);
    // Compares explicitly because a 64-bit difference would not fit in a LONG. Both pointers must
    // be valid.
    return a < b ? -1 : (a > b ? 1 : 0);
}

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    // Zero gives up the rest of the time slice without entering a platform wait.
    if (milliseconds == 0) {
        std::this_thread::yield();
        return 0;
    }
    std::unique_lock lock(KernelWaitLock());
    // The condition is never true, so the wait is not ended by it and runs to its time-out. The
    // alertable flag is ignored and the result is 0 in each case.
    vela_sync::WaitLocked(lock, milliseconds, [] { return false; });
    return 0;
}
