/*
 * Checks the platform's Windows-style events, mutexes, semaphores, critical sections, message
 * waits and interlocked operations. Most tests follow one pattern: start threads that block, call
 * Settle so they reach their waits, signal an object or advance the virtual clock, Settle again
 * and read the atomics the threads wrote. Threads started through the fixture are joined in
 * TearDown with no time limit, so a test has to make sure their waits can end. Zero time-outs
 * serve as probes that tell whether an object is signalled without blocking.
 */
#include "win/Files.h"
#include "win/LastError.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Stands in a result slot until the wait returns. It differs from the wait results and from TRUE
// and FALSE, so "still blocked" can be told from any outcome the tests expect.
constexpr DWORD kPending = 0xDEADBEEF;

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(1700000000000LL, 1000); }
    void TearDown() override
    {
        // The join comes before the clock is made real again, so the threads finish under the
        // clock they started with. A thread still blocked here would hang the test.
        for (HANDLE thread : threads) {
            EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
            CloseHandle(thread);
        }
        PlatformClock::SetReal();
    }

    HANDLE Start(std::function<DWORD()> body)
    {
        HANDLE thread = PlatformCreateThread(std::move(body), 0, 0, nullptr);
        EXPECT_NE(thread, nullptr);
        // The fixture owns the handle from here on. A test may wait on the returned handle, but
        // closing it would make the wait in TearDown fail, unless it also takes the handle out of
        // `threads`.
        threads.push_back(thread);
        return thread;
    }

    // Starts a thread that waits and leaves the result in the slot.
    void StartWait(std::atomic<DWORD>& result, std::vector<HANDLE> handles, BOOL waitAll, DWORD timeout)
    {
        // The handles are captured by copy because the parameter is gone once StartWait returns.
        // The result is captured by reference, so the caller's atomic has to outlive the wait.
        Start([&result, handles, waitAll, timeout] {
            result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), waitAll, timeout);
            return 0u;
        });
    }

    // Starts threads that each wait for the handle without end and count themselves in `woken` when
    // it lets them through.
    void StartWaiters(int count, HANDLE handle, std::atomic<int>& woken)
    {
        for (int i = 0; i < count; ++i) {
            Start([handle, &woken] {
                if (WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0)
                    ++woken;
                return 0u;
            });
        }
    }

    std::vector<HANDLE> threads;
};

// A thread-local object made before the thread's first wait is destroyed after the platform's
// own per-thread state, as static objects are at exit; its destructor may still wait.
struct WaitsWhenDestroyed {
    HANDLE event = nullptr;
    // Null until the thread body has filled in the object; the destructor does nothing in that
    // case.
    std::atomic<DWORD>* result = nullptr;
    ~WaitsWhenDestroyed()
    {
        if (result != nullptr)
            *result = WaitForSingleObject(event, 0);
    }
};

TEST_F(SyncTest, WaitsInDestructorsThatRunAfterTheThreadsOwnStateAreSafe)
{
    // Manual reset and already set, so the first wait does not use up the signal that the
    // destructor's wait needs to find.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    std::atomic<DWORD> late{kPending};
    std::thread([&] {
        // Constructed when control gets here, ahead of the wait below. Thread-local objects are
        // destroyed in reverse order, so state the platform creates during that wait goes first.
        thread_local WaitsWhenDestroyed waiter;
        waiter.event = event;
        waiter.result = &late;
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    }).join();
    // join() returns after the thread's local objects are destroyed, so the destructor's result is
    // already written here. kPending would mean the destructor did not store one.
    EXPECT_EQ(late.load(), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(SyncTest, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The second entry by the same thread: the section now needs two leaves before another thread
    // can get in.
    EXPECT_TRUE(TryEnterCriticalSection(&section));

    // Runs on a thread of its own, since the owner's own try would succeed whether or not the
    // section is held.
    auto tryFromOtherThread = [&] {
        std::atomic<DWORD> got{kPending};
        HANDLE thread = PlatformCreateThread(
            [&] {
                got = TryEnterCriticalSection(&section);
                // A successful try is paired with its own leave, so the leave after it is always
                // one this thread has no entry for.
                if (got)
                    LeaveCriticalSection(&section);
                // Leaving a section this thread does not hold must not open it for the owner's rivals.
                LeaveCriticalSection(&section);
                return 0u;
            },
            0, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return got.load();
    };

    EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(FALSE));
    LeaveCriticalSection(&section);
    // One of two entries is gone. This would also fail if the stray leave in the first probe had
    // lowered the owner's count.
    EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(FALSE)) << "still held once";
    LeaveCriticalSection(&section);
    EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(TRUE));
    DeleteCriticalSection(&section);
    // Deleting a section a second time has to be tolerated.
    DeleteCriticalSection(&section);
}

TEST_F(SyncTest, AutoResetEventReleasesExactlyOneWaiterPerSet)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    std::atomic<int> woken{0};
    StartWaiters(2, event, woken);
    // Both waiters must be blocked before the first set; otherwise the zero checked next would
    // prove nothing.
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(woken, 0);

    ASSERT_TRUE(SetEvent(event));
    // Settling between the two sets matters: an event holds one signal and not a count, so two
    // sets in a row could merge and free a single waiter.
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(woken, 1);

    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the signal was consumed";

    // With nobody waiting, the signal is kept for the next wait, and that wait uses it up.
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(SyncTest, ManualResetEventReleasesAllWaitersAndStaysSet)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    StartWaiters(3, event, woken);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(woken, 0);
    SetEvent(event);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(woken, 3);
    // Three released waiters and this wait leave the event set; it takes ResetEvent to clear it.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    HANDLE initiallySet = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    CloseHandle(initiallySet);
    CloseHandle(event);
}

TEST_F(SyncTest, WaitForMultipleObjectsReportsIndexOrWaitsForAll)
{
    struct Case {
        const char* name;
        std::vector<int> signalled;  // indexes of the three auto-reset events set before the wait
        BOOL waitAll;
        DWORD expected;
        // Indexes of the events that must still be signalled once the wait has returned, showing
        // what it did not consume.
        std::vector<int> stillSetAfter;
    };
    const Case cases[] = {
        {"any, one set", {2}, FALSE, WAIT_OBJECT_0 + 2, {}},
        {"any, lowest index wins and only it is consumed", {1, 2}, FALSE, WAIT_OBJECT_0 + 1, {2}},
        {"any, none set", {}, FALSE, WAIT_TIMEOUT, {}},
        {"all, two of three set, nothing consumed", {0, 2}, TRUE, WAIT_TIMEOUT, {0, 2}},
        {"all, all set, all consumed", {0, 1, 2}, TRUE, WAIT_OBJECT_0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE events[3];
        for (HANDLE& event : events)
            event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        for (int index : c.signalled)
            SetEvent(events[index]);
        // A zero time-out keeps the wait on the test thread: it either succeeds at once or reports
        // WAIT_TIMEOUT.
        EXPECT_EQ(WaitForMultipleObjects(3, events, c.waitAll, 0), c.expected);
        for (int i = 0; i < 3; ++i) {
            bool expectSet = std::find(c.stillSetAfter.begin(), c.stillSetAfter.end(), i) != c.stillSetAfter.end();
            // Probing consumes the signal, which does no harm as the events are made afresh for
            // the next case.
            EXPECT_EQ(WaitForSingleObject(events[i], 0), expectSet ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << i;
        }
        for (HANDLE event : events)
            CloseHandle(event);
    }
}

TEST_F(SyncTest, WaitAllCompletesOnlyWhenTheLastObjectIsSignalledFromAnotherThread)
{
    // The first event starts set and the second does not, so the wait-all begins half satisfied.
    HANDLE events[2] = {CreateEvent(nullptr, FALSE, TRUE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<DWORD> result{kPending};
    StartWait(result, {events[0], events[1]}, TRUE, INFINITE);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, kPending);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "a waiting wait-all holds nothing";
    // The probe above took the first event's signal, so it has to be set again. With the second
    // event alone the wait would go on.
    SetEvent(events[0]);
    SetEvent(events[1]);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_OBJECT_0);
    for (HANDLE event : events)
        CloseHandle(event);
}

TEST_F(SyncTest, BadWaitsFailWithTheWindowsErrors)
{
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE twice[2] = {event, event};
    // The same handle twice is refused when waiting for all, yet accepted when waiting for any, as
    // the next wait shows.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    // The count exceeds the two entries of the array, so it has to be rejected before any handle
    // is read.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, twice, FALSE, 0), WAIT_FAILED);

    CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED) << "closed handle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SyncTest, TimedWaitEndsOnlyWhenTheVirtualClockHasRunItsTimeOut)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{kPending};
    StartWait(result, {event}, FALSE, 1000);
    ASSERT_TRUE(PlatformClock::Settle());
    // One millisecond short of the 1000 asked for: the wait must still be pending at 999 and end
    // at 1000.
    PlatformClock::Advance(999);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, kPending);
    PlatformClock::Advance(1);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_TIMEOUT);

    // A signal ends a timed wait at once, without the clock moving.
    result = kPending;
    // Compared after the wait to show that the signal ended it with no virtual time passing.
    ULONGLONG before = GetTickCount64();
    StartWait(result, {event}, FALSE, 1000);
    ASSERT_TRUE(PlatformClock::Settle());
    SetEvent(event);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount64(), before);
    CloseHandle(event);
}

TEST_F(SyncTest, MutexIsRecursiveOwnedByItsThreadAndAbandonedWhenTheOwnerEnds)
{
    // Created already owned by this thread, so the wait below makes two entries and two releases
    // are due.
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner enters again";

    std::atomic<DWORD> result{kPending};
    StartWait(result, {mutex}, FALSE, INFINITE);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, kPending);

    // Starts as TRUE so that the FALSE checked later must come from the failed ReleaseMutex.
    std::atomic<BOOL> releasedByOther{TRUE};
    std::atomic<DWORD> otherError{0};
    HANDLE other = Start([&] {
        releasedByOther = ReleaseMutex(mutex);
        // Read on the thread that made the call, because the last error is kept per thread.
        otherError = GetLastError();
        return 0u;
    });
    WaitForSingleObject(other, INFINITE);
    EXPECT_FALSE(releasedByOther);
    EXPECT_EQ(otherError, ERROR_NOT_OWNER);

    EXPECT_TRUE(ReleaseMutex(mutex));
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, kPending) << "entered twice, released once";
    // The second release brings the count to zero and hands the mutex to the blocked waiter.
    EXPECT_TRUE(ReleaseMutex(mutex));
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // This thread has no entry left, so a third release is refused.
    EXPECT_FALSE(ReleaseMutex(mutex));

    // The waiter ended while owning the mutex: the next owner is told.
    WaitForSingleObject(threads[0], INFINITE);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
    // The abandoned result above also gave ownership, so this is a plain second entry and two
    // releases follow. The abandonment is reported once.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST_F(SyncTest, SemaphoreCountsAndRefusesToPassItsMaximum)
{
    HANDLE semaphore = CreateSemaphore(nullptr, 1, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to 2. Releasing two more would make 4, above the maximum of 3, so that
    // call fails as a whole and two waits still succeed before the time-out.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(GetLastError(), 298u);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);

    // An initial count above the maximum and a maximum of zero are both refused with a null
    // handle.
    EXPECT_EQ(CreateSemaphore(nullptr, 4, 3, nullptr), nullptr);
    EXPECT_EQ(CreateSemaphore(nullptr, 0, 0, nullptr), nullptr);
}

TEST_F(SyncTest, NamedObjectsAreSharedWithinTheProcessUntilTheirLastHandleCloses)
{
    HANDLE first = CreateEvent(nullptr, TRUE, FALSE, L"Vela.Test.Shared");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Asks for an auto-reset event that starts set, but the name exists, so these arguments are
    // ignored and the unset manual-reset event is opened.
    HANDLE second = CreateEvent(nullptr, FALSE, TRUE, L"Vela.Test.Shared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_NE(second, nullptr);
    // Two distinct handles lead to one event, so a set through one is seen through the other, and
    // each has to be closed.
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT) << "the existing event keeps its state";
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);

    HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, L"Vela.Test.Shared");
    EXPECT_NE(opened, nullptr);
    // Object kinds share one set of names: a mutex cannot take the name of a live event.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, L"Vela.Test.Shared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The narrow and the wide spelling of a name lead to the same object.
    HANDLE narrow = CreateEventA(nullptr, TRUE, FALSE, "Vela.Test.Shared");
    EXPECT_NE(narrow, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    CloseHandle(narrow);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, L"Vela.Test.Other"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SyncTest, NameIsFreeAgainAfterTheLastHandleCloses)
{
    // Created set on purpose: if the old object outlived its handle, the fresh event would be
    // found signalled below.
    HANDLE first = CreateEvent(nullptr, TRUE, TRUE, L"Vela.Test.Gone");
    CloseHandle(first);
    HANDLE fresh = CreateEvent(nullptr, TRUE, FALSE, L"Vela.Test.Gone");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
}

TEST_F(SyncTest, PulseEventReleasesOnlyTheThreadsWaitingAtThatMoment)
{
    for (BOOL manual : {TRUE, FALSE}) {
        SCOPED_TRACE(manual ? "manual reset" : "auto reset");
        HANDLE event = CreateEvent(nullptr, manual, FALSE, nullptr);
        PulseEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "no waiter, nothing kept";

        std::atomic<int> woken{0};
        StartWaiters(2, event, woken);
        ASSERT_TRUE(PlatformClock::Settle());
        PulseEvent(event);
        ASSERT_TRUE(PlatformClock::Settle());
        // A pulse frees both waiters of a manual-reset event but one of an auto-reset event, and
        // in either case leaves the event unset.
        EXPECT_EQ(woken, manual ? 2 : 1);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        // One waiter is still blocked in the auto-reset case; without a second pulse the join
        // below would not end.
        if (!manual) {
            PulseEvent(event);
            ASSERT_TRUE(PlatformClock::Settle());
            EXPECT_EQ(woken, 2);
        }
        for (HANDLE thread : threads) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        // These handles are closed, so they must not stay for the next round or for TearDown,
        // which would wait on them again and fail.
        threads.clear();
        CloseHandle(event);
    }
}

// The times the thread gave up the processor of its own accord: each wake-up of a sleeping wait
// counts one.
long VoluntarySwitches(DWORD threadId)
{
    // Linux keeps these counters per thread under /proc. The id has to be the kernel's thread id,
    // and the entry exists as long as the thread does.
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    std::string line;
    // The name must match from the start of the line, which keeps out the
    // "nonvoluntary_ctxt_switches:" line. The number is what follows the colon; stol skips the
    // white space before it.
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    // Reached when the file cannot be read or has no such line. The caller checks for it before
    // using the count as a baseline.
    return -1;
}

TEST_F(SyncTest, SignallingAnObjectWakesOnlyTheThreadsWaitingOnIt)
{
    HANDLE quiet = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The player answers each ping through this semaphore, so the next ping is sent after the last
    // one was taken. No two pings merge, and 200 sets end the player's 200 rounds.
    HANDLE pong = CreateSemaphore(nullptr, 0, 1, nullptr);
    std::atomic<DWORD> bystanderId{0};
    std::atomic<DWORD> bystanderResult{kPending};
    Start([&] {
        bystanderId = GetCurrentThreadId();
        // Waits for an event that is not signalled here or for a message, so the pings, pongs and
        // wakes meant for the player must leave it asleep.
        bystanderResult = MsgWaitForMultipleObjects(1, &quiet, FALSE, INFINITE, QS_ALLINPUT);
        return 0u;
    });
    std::atomic<DWORD> playerId{0};
    Start([&] {
        playerId = GetCurrentThreadId();
        for (int round = 0; round < 200; ++round) {
            WaitForSingleObject(ping, INFINITE);
            ReleaseSemaphore(pong, 1, nullptr);
        }
        return 0u;
    });
    ASSERT_TRUE(PlatformClock::Settle());
    // Taken after Settle, when the bystander is already asleep, so its start-up switches are not
    // counted.
    const long before = VoluntarySwitches(bystanderId);
    ASSERT_GE(before, 0);
    for (int round = 0; round < 200; ++round) {
        SetEvent(ping);
        ASSERT_EQ(WaitForSingleObject(pong, INFINITE), WAIT_OBJECT_0);
        WakeThreadForMessage(playerId);
    }
    // If every signal woke all sleeping threads, 200 rounds would add hundreds of switches. The
    // margin of ten allows for a few unrelated ones.
    EXPECT_LE(VoluntarySwitches(bystanderId) - before, 10) << "woken by events, semaphores and messages of others";
    EXPECT_EQ(bystanderResult, kPending);

    // Besides checking the result, this ends the bystander's endless wait so that TearDown can
    // join it.
    WakeThreadForMessage(bystanderId);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(bystanderResult, WAIT_OBJECT_0 + 1) << "its own message wake ends its wait";
    for (HANDLE handle : {quiet, ping, pong})
        CloseHandle(handle);
}

// Lives outside the test because the probe lambda captures nothing and so cannot reach a local
// variable.
std::atomic<bool> probeAnswer{false};

TEST_F(SyncTest, MessageWaitEndsOnAWakeOnQueuedInputOrOnItsObjects)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{kPending};
    std::atomic<DWORD> waiterId{0};
    // Starts a new waiter with the slot reset and returns once it is blocked, so the three ways of
    // ending the wait start alike.
    auto startMessageWait = [&] {
        result = kPending;
        HANDLE thread = Start([&] {
            waiterId = GetCurrentThreadId();
            result = MsgWaitForMultipleObjects(1, &event, FALSE, 500, QS_ALLINPUT);
            return 0u;
        });
        (void)thread;
        EXPECT_TRUE(PlatformClock::Settle());
    };

    startMessageWait();
    EXPECT_EQ(result, kPending);
    WakeThreadForMessage(waiterId);
    ASSERT_TRUE(PlatformClock::Settle());
    // A message is reported as the index just past the handles: with one handle that is
    // WAIT_OBJECT_0 + 1, while the event itself gives WAIT_OBJECT_0.
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);

    startMessageWait();
    SetEvent(event);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_OBJECT_0);

    startMessageWait();
    // The full time-out of 500 passes with neither a signal nor a wake.
    PlatformClock::Advance(500);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, WAIT_TIMEOUT);

    SetMessageQueueProbe([](DWORD mask) { return probeAnswer.load() && (mask & QS_POSTMESSAGE) != 0; });
    probeAnswer = true;
    // With no handles the message index is 0. The probe reports input already queued, so even an
    // endless wait returns at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // QS_KEY does not include QS_POSTMESSAGE, so the probe answers no and the zero time-out runs
    // out.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_KEY), WAIT_TIMEOUT);
    // The probe is removed so that message waits in later tests do not ask it.
    SetMessageQueueProbe(nullptr);
    CloseHandle(event);
}

TEST(Interlocked, OperationsReturnWindowsValuesAndLoseNoUpdate)
{
    volatile LONG value = 5;
    // Increment and decrement return the new value, while the exchange operations below return the
    // one before: ExchangeAdd gives 9 and leaves 12.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12) << "no match, no swap";
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);

    // Adding one carries out of the low 32 bits; an operation on 32 bits alone would give 0 there.
    volatile LONGLONG big = 0xFFFFFFFFLL;
    EXPECT_EQ(InterlockedIncrement64(&big), 0x100000000LL);
    EXPECT_EQ(InterlockedCompareExchange64(&big, 7, 0x100000000LL), 0x100000000LL);
    EXPECT_EQ(big, 7);

    int a = 0, b = 0;
    PVOID volatile pointer = &a;
    // The comparand &b does not match the stored &a, so nothing is swapped and the exchange after
    // it still finds &a.
    EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, &b), &a);
    EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
    EXPECT_EQ(pointer, &b);

    volatile LONG counter = 0;
    std::vector<HANDLE> workers;
    for (int i = 0; i < 4; ++i) {
        workers.push_back(PlatformCreateThread(
            [&] {
                for (int n = 0; n < 20000; ++n)
                    InterlockedIncrement(&counter);
                return 0u;
            },
            0, 0, nullptr));
    }
    // The counter is read after all four workers have ended. Four times 20000 increments make
    // 80000, and a lost update would show as a smaller total.
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(workers.size()), workers.data(), TRUE, INFINITE),
              WAIT_OBJECT_0);
    for (HANDLE worker : workers)
        CloseHandle(worker);
    EXPECT_EQ(counter, 80000);
}

}  // namespace
