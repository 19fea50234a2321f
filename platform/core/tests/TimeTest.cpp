#include "win/Files.h"
#include "win/LastError.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

SYSTEMTIME Make(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::uint64_t Value(const FILETIME& t)
{
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Holds the next thread that the platform starts before it has run any of the platform's code: the
// first thing such a thread does is set up its crash stack (win/Crash.h), and this program takes
// over that call. The held thread waits on plain C++ locks, not on the platform's waits.
struct StartGate {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;  // guarded by lock
    bool open = false;     // guarded by lock
};

// Apart from the gate: the sanitizers' start-up sets up its own crash stack before any static
// object may be made, and must then pass straight through. Read and written through the compiler's
// atomic built-ins: std::atomic's members are calls of their own, instrumented, in an unoptimised build.
bool gateArmed = false;

StartGate& Gate()
{
    static StartGate gate;
    return gate;
}

void HoldNextThreadStart()
{
    StartGate& gate = Gate();
    {
        std::lock_guard guard(gate.lock);
        gate.open = false;
    }
    __atomic_store_n(&gateArmed, true, __ATOMIC_SEQ_CST);
}

bool WaitUntilAThreadIsHeld()
{
    StartGate& gate = Gate();
    std::unique_lock guard(gate.lock);
    return gate.changed.wait_for(guard, std::chrono::seconds(10), [&] { return gate.holding; });
}

void ReleaseHeldThread()
{
    StartGate& gate = Gate();
    __atomic_store_n(&gateArmed, false, __ATOMIC_SEQ_CST);
    std::lock_guard guard(gate.lock);
    gate.open = true;
    gate.changed.notify_all();
}

// Out of line and instrumented as usual: only an armed gate gets here, long after start-up.
[[gnu::noinline]] void WaitAtGate()
{
    StartGate& gate = Gate();
    std::unique_lock guard(gate.lock);
    gate.holding = true;
    gate.changed.notify_all();
    gate.changed.wait(guard, [&] { return gate.open; });
    gate.holding = false;
}

}  // namespace

// The sanitizers' own start-up calls this before their run-time is ready: ThreadSanitizer's hook at a
// function's entry crashes there, so this function is left uninstrumented.
#if defined(__clang__)
__attribute__((disable_sanitizer_instrumentation))
#else
__attribute__((no_sanitize("thread")))
#endif
int sigaltstack(const stack_t* stack, stack_t* old) noexcept
{
    if (__atomic_exchange_n(&gateArmed, false, __ATOMIC_SEQ_CST))
        WaitAtGate();
    return static_cast<int>(::syscall(SYS_sigaltstack, stack, old));
}

namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetTimeZone("UTC"); }
    void TearDown() override
    {
        PlatformClock::SetReal();
        PlatformClock::SetTimeZone(nullptr);
    }
};

TEST_F(TimeTest, TickCountWrapsAtTwoToTheThirtyTwoWhileTheSixtyFourBitCountGoesOn)
{
    PlatformClock::SetVirtual(0, 0xFFFFFFFFull - 5);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFAu);
    PlatformClock::Advance(10);
    EXPECT_EQ(GetTickCount(), 4u);
    EXPECT_EQ(timeGetTime(), 4u);
    EXPECT_EQ(GetTickCount64(), 0x100000004ull);
    // Elapsed time computed the Windows way survives the wrap.
    EXPECT_EQ(GetTickCount() - 0xFFFFFFFAu, 10u);

    LARGE_INTEGER frequency, counter;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    EXPECT_EQ(counter.QuadPart / (frequency.QuadPart / 1000), static_cast<LONGLONG>(0x100000004ull));
}

TEST_F(TimeTest, VirtualWallClockMovesOnlyWhenAdvanced)
{
    FILETIME start;
    SYSTEMTIME leapNight = Make(2024, 2, 29, 23, 59, 59, 500);
    ASSERT_TRUE(SystemTimeToFileTime(&leapNight, &start));
    PlatformClock::SetVirtual(FileTimeToUnixMs(start), 0);

    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_TRUE(SameMoment(now, leapNight));
    EXPECT_EQ(now.wDayOfWeek, 4) << "a Thursday";
    EXPECT_EQ(PlatformTime(), 1709251199);

    PlatformClock::Advance(500);
    GetSystemTime(&now);
    EXPECT_TRUE(SameMoment(now, Make(2024, 3, 1)));
    EXPECT_EQ(now.wDayOfWeek, 5);
    std::time_t viaOut = 0;
    EXPECT_EQ(PlatformTime(&viaOut), 1709251200);
    EXPECT_EQ(viaOut, 1709251200);
    FILETIME asFileTime;
    GetSystemTimeAsFileTime(&asFileTime);
    EXPECT_EQ(Value(asFileTime), Value(start) + 500 * 10000);

    SYSTEMTIME set = Make(2030, 6, 1, 8);
    ASSERT_TRUE(SetLocalTime(&set));
    GetLocalTime(&now);
    EXPECT_TRUE(SameMoment(now, set));
    PlatformClock::SetReal();
    EXPECT_FALSE(SetLocalTime(&set)) << "the real clock is not ours to set";
}

TEST_F(TimeTest, SystemTimeAndFileTimeConvertBothWays)
{
    struct Case {
        SYSTEMTIME time;
        std::uint64_t fileTime;
        WORD dayOfWeek;
    };
    const Case cases[] = {
        {Make(1601, 1, 1), 0, 1},
        {Make(1970, 1, 1), 116444736000000000ull, 4},
        {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ull, 2},
        {Make(2038, 1, 19, 3, 14, 8), 137919572480000000ull, 2},
        {Make(2100, 3, 1), 157520160000000000ull, 1},
        {Make(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.wYear);
        FILETIME fileTime;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
        EXPECT_EQ(Value(fileTime), c.fileTime);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        EXPECT_TRUE(SameMoment(back, c.time));
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }

    const SYSTEMTIME invalid[] = {Make(2023, 2, 29), Make(2100, 2, 29), Make(2024, 13, 1), Make(2024, 4, 31),
                                  Make(1600, 12, 31), Make(2024, 1, 1, 24), Make(2024, 1, 1, 0, 60),
                                  Make(2024, 1, 1, 0, 0, 0, 1000), Make(2024, 0, 1)};
    for (const SYSTEMTIME& t : invalid) {
        FILETIME unused;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&t, &unused)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    FILETIME tooLarge{0, 0x80000000u};
    SYSTEMTIME unused;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &unused));

    FILETIME early{5, 1}, late{4, 2};
    EXPECT_EQ(CompareFileTime(&early, &late), -1);
    EXPECT_EQ(CompareFileTime(&late, &early), 1);
    EXPECT_EQ(CompareFileTime(&early, &early), 0);
}

TEST_F(TimeTest, LocalTimeFollowsTheProcessTimeZoneAndItsDaylightSaving)
{
    PlatformClock::SetTimeZone(kCentralEurope);
    struct Case {
        SYSTEMTIME utc;
        SYSTEMTIME local;
    };
    const Case cases[] = {
        {Make(2024, 1, 15, 12), Make(2024, 1, 15, 13)},
        {Make(2024, 7, 15, 12), Make(2024, 7, 15, 14)},
        {Make(2024, 3, 31, 0, 59, 59), Make(2024, 3, 31, 1, 59, 59)},  // just before the spring change
        {Make(2024, 3, 31, 1), Make(2024, 3, 31, 3)},
        {Make(2024, 12, 31, 23, 30, 0, 125), Make(2025, 1, 1, 0, 30, 0, 125)},
        {Make(2050, 8, 1, 22), Make(2050, 8, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.utc.wYear << "-" << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour);
        SYSTEMTIME local, utc;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &local));
        EXPECT_TRUE(SameMoment(local, c.local));
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.local, &utc));
        EXPECT_TRUE(SameMoment(utc, c.utc));

        FILETIME utcFile, localFile, backFile;
        SystemTimeToFileTime(&c.utc, &utcFile);
        utcFile.dwLowDateTime += 7;  // 700 ns survive the round trip
        ASSERT_TRUE(FileTimeToLocalFileTime(&utcFile, &localFile));
        ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &backFile));
        EXPECT_EQ(Value(backFile), Value(utcFile));

        FILETIME start;
        SystemTimeToFileTime(&c.utc, &start);
        PlatformClock::SetVirtual(FileTimeToUnixMs(start), 0);
        SYSTEMTIME now;
        GetLocalTime(&now);
        EXPECT_TRUE(SameMoment(now, c.local));

        std::tm fields{};
        ASSERT_TRUE(PlatformLocalTime(PlatformTime(), &fields));
        EXPECT_EQ(fields.tm_hour, c.local.wHour);
        fields.tm_isdst = -1;
        EXPECT_EQ(PlatformMkTime(&fields), PlatformTime());
    }

    SYSTEMTIME start = Make(2024, 7, 15, 14);
    PlatformClock::SetVirtual(start, 0);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_TRUE(SameMoment(now, Make(2024, 7, 15, 12))) << "a virtual start given in local time";
}

TEST_F(TimeTest, SleepWakesWhenTheClockHasBeenAdvancedByItsTime)
{
    PlatformClock::SetVirtual(0, 0);
    std::atomic<bool> awake{false};
    HANDLE sleeper = PlatformCreateThread(
        [&] {
            Sleep(5);
            awake = true;
            return 0u;
        },
        0, 0, nullptr);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_FALSE(awake);
    PlatformClock::Advance(4);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_FALSE(awake);
    PlatformClock::Advance(1);
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(awake);
    CloseHandle(sleeper);
}

TEST_F(TimeTest, ListenersRunAfterEachAdvanceOutsideTheClockLocks)
{
    PlatformClock::SetVirtual(0, 100);
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<ULONGLONG> seen;
    int first = PlatformClock::AddAdvanceListener([&](ULONGLONG tick) {
        seen.push_back(tick);
        // Taking the wait lock and reading the clock from a listener must not dead-lock.
        SetEvent(event);
        EXPECT_EQ(GetTickCount64(), tick);
    });
    int calls = 0;
    int second = PlatformClock::AddAdvanceListener([&](ULONGLONG) { ++calls; });

    PlatformClock::Advance(10);
    PlatformClock::Advance(5);
    EXPECT_EQ(seen, (std::vector<ULONGLONG>{110, 115}));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);

    PlatformClock::RemoveAdvanceListener(first);
    PlatformClock::Advance(1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(calls, 3);
    PlatformClock::RemoveAdvanceListener(second);

    PlatformClock::SetReal();
    PlatformClock::Advance(1000);
    EXPECT_EQ(calls, 3) << "advancing the real clock does nothing";
    CloseHandle(event);
}

TEST_F(TimeTest, AdvanceUntilRunsAWorkerForwardAndStopsAtItsBudget)
{
    PlatformClock::SetVirtual(0, 0);
    std::atomic<int> steps{0};
    std::atomic<bool> stop{false};
    HANDLE worker = PlatformCreateThread(
        [&] {
            while (!stop) {
                ++steps;
                Sleep(5);
            }
            return 0u;
        },
        0, 0, nullptr);

    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return steps >= 10; }, 1, 1000));
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(GetTickCount64(), 45u) << "nine sleeps of 5 ms";

    EXPECT_FALSE(PlatformClock::AdvanceUntil([] { return false; }, 5, 20));
    EXPECT_EQ(GetTickCount64(), 65u);
    EXPECT_EQ(steps, 14);

    PlatformClock::RunFor(10, 5);
    EXPECT_EQ(steps, 16);

    stop = true;
    PlatformClock::Advance(5);
    EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    CloseHandle(worker);
}

// A thread that never waits again (here it spins) would let the clock run ahead of it: the
// helpers end the test program with the reason instead of advancing after their limit.
TEST_F(TimeTest, AdvancingEndsTheProgramWhenAThreadNeverWaitsAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto spinWhileAdvancing = [](const std::function<void()>& advance) {
        PlatformClock::SetVirtual(0, 0);
        PlatformClock::SetSettleLimit(200);
        PlatformCreateThread(
            [] {
                static std::atomic<bool> never{false};
                while (!never.load())
                    continue;
                return 0u;
            },
            0, 0, nullptr);
        advance();
        std::_Exit(0);
    };
    EXPECT_DEATH(spinWhileAdvancing([] { PlatformClock::AdvanceUntil([] { return false; }, 5, 5); }),
                 "has not waited again within 200 ms");
    EXPECT_DEATH(spinWhileAdvancing([] { PlatformClock::RunFor(5, 5); }), "has not waited again");
}

// A worker that starts a thread waits inside CreateThread for it, a wait that by itself counts as
// idle; the new thread must count from its creation, however late the system runs it.
TEST_F(TimeTest, SettleWaitsForAThreadThatIsMadeButNotYetRunBySystem)
{
    PlatformClock::SetVirtual(0, 0);
    std::atomic<bool> helperRan{false};
    HANDLE helper = nullptr;
    HANDLE creatorMayEnd = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE creator = PlatformCreateThread(
        [&] {
            HoldNextThreadStart();
            helper = PlatformCreateThread(
                [&] {
                    helperRan = true;
                    return 0u;
                },
                0, 0, nullptr);
            // Its creator does not wait for it to run; kept alive, so that the gate holds the
            // helper's start and not this thread's end.
            WaitForSingleObject(creatorMayEnd, INFINITE);
            return 0u;
        },
        0, 0, nullptr);
    const bool held = WaitUntilAThreadIsHeld();
    const bool settledWhileHeld = held && PlatformClock::Settle(200);
    ReleaseHeldThread();
    SetEvent(creatorMayEnd);
    ASSERT_TRUE(held);
    EXPECT_FALSE(settledWhileHeld) << "settled while a new thread had not started";
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(WaitForSingleObject(creator, INFINITE), WAIT_OBJECT_0);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(WaitForSingleObject(helper, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(helperRan);
    CloseHandle(helper);
    CloseHandle(creator);
    CloseHandle(creatorMayEnd);
}

TEST_F(TimeTest, SwitchingToRealModeReleasesVirtualSleepers)
{
    PlatformClock::SetVirtual(0, 0);
    HANDLE sleeper = PlatformCreateThread(
        [] {
            Sleep(1);
            return 0u;
        },
        0, 0, nullptr);
    ASSERT_TRUE(PlatformClock::Settle());
    PlatformClock::SetReal();
    EXPECT_EQ(WaitForSingleObject(sleeper, 60000), WAIT_OBJECT_0);
    CloseHandle(sleeper);
}

}  // namespace
