#include "win/Files.h"
#include "win/LastError.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(0, 0); }
    void TearDown() override
    {
        PlatformSetTerminateBound(5000);
        PlatformClock::SetReal();
    }
};

HANDLE gateEvent = nullptr;

DWORD WaitForGateThenReturn42(LPVOID)
{
    WaitForSingleObject(gateEvent, INFINITE);
    return 42;
}

struct Unwound {
    std::atomic<bool>* flag;
    ~Unwound() { *flag = true; }
};

std::atomic<bool> unwound{false};

void LeaveFromDeepInside()
{
    Unwound guard{&unwound};
    ExitThread(7);
}

unsigned ExitFromNestedCall(void*)
{
    LeaveFromDeepInside();
    return 1;
}

TEST_F(ThreadsTest, ExitCodeIsStillActiveUntilTheThreadEndsAndThenItsResult)
{
    gateEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitForGateThenReturn42, nullptr, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    ASSERT_TRUE(PlatformClock::Settle());

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(gateEvent);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(gateEvent);

    unsigned crtId = 0;
    auto crtThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 64 * 1024, ExitFromNestedCall, nullptr, 0, &crtId));
    ASSERT_NE(crtThread, nullptr);
    EXPECT_NE(crtId, 0u);
    EXPECT_EQ(WaitForSingleObject(crtThread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(crtThread, &code));
    EXPECT_EQ(code, 7u) << "ExitThread's code";
    EXPECT_TRUE(unwound) << "ExitThread unwinds the stack";
    CloseHandle(crtThread);

    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ThreadsTest, SuspendedThreadRunsOnlyAfterItsLastResume)
{
    std::atomic<DWORD> seenId{0};
    DWORD id = 0;
    HANDLE thread = PlatformCreateThread(
        [&] {
            seenId = GetCurrentThreadId();
            return 3u;
        },
        0, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(SuspendThread(thread), 1u);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(seenId, 0u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(seenId, 0u);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seenId, id);
    CloseHandle(thread);
}

// A creator that does not ask for the id does not wait for the new thread to run: whatever is
// done with the handle at once, before or after the system runs the thread, acts as on a thread
// that runs. Each case is repeated to meet both orders; the thread then waits for its gate.
TEST_F(ThreadsTest, AHandleUsedAtOnceActsOnTheThreadWhetherItRunsYetOrNot)
{
    struct Case {
        const char* name;
        std::function<void(HANDLE thread)> act;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"suspends count and resumes give them back",
         [](HANDLE thread) {
             EXPECT_EQ(SuspendThread(thread), 0u);
             EXPECT_EQ(SuspendThread(thread), 1u);
             EXPECT_EQ(ResumeThread(thread), 2u);
             EXPECT_EQ(ResumeThread(thread), 1u);
             EXPECT_EQ(ResumeThread(thread), 0u);
         },
         0},
        {"a resume of a thread never suspended changes nothing",
         [](HANDLE thread) { EXPECT_EQ(ResumeThread(thread), 0u); }, 0},
        {"terminate ends it with the code given", [](HANDLE thread) { EXPECT_TRUE(TerminateThread(thread, 9)); }, 9},
        {"its id is known", [](HANDLE thread) { EXPECT_NE(GetThreadId(thread), 0u); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 200 && !HasFailure(); ++round) {
            HANDLE gate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
            std::atomic<DWORD> seenId{0};
            HANDLE thread = PlatformCreateThread(
                [&] {
                    seenId = GetCurrentThreadId();
                    return WaitForSingleObject(gate, INFINITE) == WAIT_OBJECT_0 ? 0u : 1u;
                },
                0, 0, nullptr);
            ASSERT_NE(thread, nullptr);
            c.act(thread);
            DWORD id = GetThreadId(thread);
            SetEvent(gate);
            EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
            DWORD code = STILL_ACTIVE;
            GetExitCodeThread(thread, &code);
            EXPECT_EQ(code, c.exitCode);
            if (seenId != 0) {
                EXPECT_EQ(id, seenId.load()) << "the handle's id is the thread's own";
            }
            CloseHandle(thread);
            CloseHandle(gate);
        }
    }
}

TEST_F(ThreadsTest, PriorityIsRecordedForThreadHandlesAndTheCurrentThread)
{
    HANDLE thread = PlatformCreateThread([] { return 0u; }, 0, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(thread, 5));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
}

TEST_F(ThreadsTest, TerminateStopsAThreadInAnyPlatformWaitAndGivesItsExitCode)
{
    HANDLE neverSet = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    struct Case {
        const char* name;
        std::function<DWORD()> body;
    };
    std::atomic<int> loops{0};
    const Case cases[] = {
        {"infinite wait", [&] { return WaitForSingleObject(neverSet, INFINITE) == WAIT_FAILED ? 1u : 2u; }},
        {"long sleep", [] {
             Sleep(INFINITE);
             return 1u;
         }},
        {"worker loop on the stop token", [&] {
             while (!PlatformThreadStopRequested()) {
                 ++loops;
                 Sleep(5);
             }
             return 1u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE thread = PlatformCreateThread(c.body, 0, 0, nullptr);
        ASSERT_TRUE(PlatformClock::Settle());
        ULONGLONG before = GetTickCount64();
        EXPECT_TRUE(TerminateThread(thread, 0xFFFFFFFFu));
        EXPECT_EQ(GetTickCount64(), before) << "no time-out was needed";
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 0xFFFFFFFFu);
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(loops, 1);

    // A suspended thread that is terminated never runs.
    std::atomic<bool> ran{false};
    HANDLE suspended = PlatformCreateThread(
        [&] {
            ran = true;
            return 0u;
        },
        0, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(TerminateThread(suspended, 9));
    DWORD code = 0;
    GetExitCodeThread(suspended, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(ran);
    CloseHandle(suspended);
    CloseHandle(neverSet);
}

TEST_F(ThreadsTest, TerminateGivesUpAfterItsBoundWhenTheThreadIgnoresTheStop)
{
    PlatformSetTerminateBound(100);
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    HANDLE stubborn = PlatformCreateThread(
        [&] {
            started = true;
            while (!release)
                std::this_thread::yield();
            // Once TerminateThread has given up, sleeps last their time again instead of spinning.
            Sleep(50);
            return 1u;
        },
        0, 0, nullptr);
    // Terminated before it runs, it would never run at all.
    while (!started)
        std::this_thread::yield();

    std::atomic<int> result{-1};
    std::atomic<DWORD> error{0};
    std::thread terminator([&] {
        result = TerminateThread(stubborn, 5);
        error = GetLastError();
    });
    // The bound runs on the platform clock: it ends only once the clock has passed it.
    for (int i = 0; i < 100000 && result == -1; ++i) {
        PlatformClock::Advance(10);
        std::this_thread::yield();
    }
    terminator.join();
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(error, ERROR_TIMEOUT);
    EXPECT_GE(GetTickCount64(), 100u);
    DWORD code = 0;
    GetExitCodeThread(stubborn, &code);
    EXPECT_EQ(code, STILL_ACTIVE) << "the handle must not claim an end that has not happened";

    release = true;
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(WaitForSingleObject(stubborn, 0), WAIT_TIMEOUT);
    PlatformClock::Advance(50);
    EXPECT_EQ(WaitForSingleObject(stubborn, INFINITE), WAIT_OBJECT_0);
    GetExitCodeThread(stubborn, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(stubborn);
}

TEST_F(ThreadsTest, ThreadSnapshotListsTheThreadsOfThisProcess)
{
    HANDLE gate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD workerId = 0;
    HANDLE worker = PlatformCreateThread([&] { return WaitForSingleObject(gate, INFINITE); }, 0, 0, &workerId);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    std::vector<DWORD> ids;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        ids.push_back(entry.th32ThreadID);
        EXPECT_EQ(entry.th32OwnerProcessID, static_cast<DWORD>(::getpid()));
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentThreadId()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), workerId), ids.end());

    THREADENTRY32 tooSmall{};
    tooSmall.dwSize = 8;
    EXPECT_FALSE(Thread32First(snapshot, &tooSmall));
    CloseHandle(snapshot);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);

    HANDLE opened = OpenThread(THREAD_ALL_ACCESS, FALSE, workerId);
    ASSERT_NE(opened, nullptr);
    SetEvent(gate);
    EXPECT_EQ(WaitForSingleObject(opened, INFINITE), WAIT_OBJECT_0) << "an opened handle is the same thread";
    CloseHandle(opened);
    CloseHandle(worker);
    CloseHandle(gate);
}

// True while the thread is blocked in a sleep: the system call it is in, as the kernel shows it.
bool SleepsInASystemCall(DWORD threadId)
{
    std::ifstream current("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    long number = -1;
    current >> number;
    return current && (number == SYS_nanosleep || number == SYS_clock_nanosleep);
}

TEST_F(ThreadsTest, SuspendHoldsARunningThreadUntilResumed)
{
    std::atomic<bool> quit{false};
    std::atomic<long> counter{0};
    HANDLE spinner = PlatformCreateThread(
        [&] {
            while (!quit)
                ++counter;
            return 0u;
        },
        0, 0, nullptr);
    auto expectRunning = [&] {
        long before = counter;
        while (counter == before)
            std::this_thread::yield();
    };
    // The hold arrives by a signal, whenever the thread next runs (on a loaded machine, or under a
    // sanitizer that delivers signals only at its own safe points, that may be long after the call):
    // wait until the thread sleeps in the hold, which the spinner never does of its own, then make
    // sure the count stays still.
    auto expectHeld = [&] {
        // Far above any delivery delay, for a loaded machine; a hold that never comes fails here.
        auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!SleepsInASystemCall(GetThreadId(spinner)) && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        long held = counter;
        for (int i = 0; i < 20000; ++i)
            std::this_thread::yield();
        EXPECT_EQ(counter, held);
    };
    expectRunning();

    EXPECT_EQ(SuspendThread(spinner), 0u);
    EXPECT_EQ(SuspendThread(spinner), 1u);
    expectHeld();
    EXPECT_EQ(ResumeThread(spinner), 2u);
    EXPECT_EQ(ResumeThread(spinner), 1u);
    expectRunning();

    EXPECT_GE(PlatformSuspendOtherThreads(), 1);
    expectHeld();
    PlatformResumeOtherThreads();
    expectRunning();

    quit = true;
    EXPECT_EQ(WaitForSingleObject(spinner, INFINITE), WAIT_OBJECT_0);
    CloseHandle(spinner);
}

// A thread stopped while it held the platform's wait lock would stop every wait, suspend and resume
// of the process with it, the resume that was to free it first. Here a thread does nothing but
// take that lock, and is stopped and resumed again and again; a frozen process is ended by the
// alarm, which fails the test instead of hanging it.
TEST(ThreadsDeathTest, StoppingAThreadBusyWithWaitsNeverFreezesTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto stopAgainAndAgain = [] {
        ::alarm(30);
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> quit{false};
        std::atomic<long> rounds{0};
        HANDLE busy = PlatformCreateThread(
            [&] {
                while (!quit) {
                    SetEvent(event);
                    ResetEvent(event);
                    rounds.fetch_add(1, std::memory_order_relaxed);
                }
                return 0u;
            },
            0, 0, nullptr);
        while (rounds.load() == 0)
            std::this_thread::yield();
        for (int stop = 0; stop < 5000; ++stop) {
            SuspendThread(busy);
            // The stop arrives by a signal: give it a moment to land before the resume, which takes
            // the lock. A spin, not yields: on a core shared with a busy process each yield can give
            // that process a whole time slice, and the rounds then outlast the alarm.
            const auto landed = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < landed)
                ;
            ResumeThread(busy);
        }
        quit = true;
        WaitForSingleObject(busy, INFINITE);
        std::_Exit(0);
    };
    EXPECT_EXIT(stopAgainAndAgain(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
