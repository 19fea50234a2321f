/*
 * Exercises the MFC-style lock classes against the platform's threads and waits, under a virtual
 * clock that the fixture sets up and takes down around each test. Ownership is probed from a
 * second thread, because the owning thread could simply enter again. The time-out test parks
 * threads, calls Settle so they reach their waits, then moves the clock by hand and reads the
 * outcome from an atomic.
 */
#include "mfc/SyncObjects.h"
#include "win/Files.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class SyncObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(0, 0); }
    void TearDown() override { PlatformClock::SetReal(); }

    // Runs the body on another platform thread and waits for its end.
    static DWORD OnOtherThread(std::function<DWORD()> body)
    {
        // The body is moved into the new thread, and its return value comes back as the thread's
        // exit code, so a probe can answer with 0 or 1.
        HANDLE thread = PlatformCreateThread(std::move(body), 0, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        return code;
    }
};

TEST_F(SyncObjectsTest, SingleLockHoldsACriticalSectionForItsScope)
{
    CCriticalSection section;
    auto otherCanEnter = [&] {
        return OnOtherThread([&]() -> DWORD {
            if (!TryEnterCriticalSection(section))
                return 0;
            // The probe gives the section back at once, so a successful try leaves no trace for
            // later checks.
            LeaveCriticalSection(section);
            return 1;
        });
    };
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(otherCanEnter(), 0u);
        CSingleLock nested(&section, TRUE);
        EXPECT_TRUE(nested.IsLocked()) << "recursive";
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(lock.Unlock()) << "nothing held is no failure";
        // The section was entered twice and `lock` gave back one entry, so one is left until
        // `nested` goes out of scope.
        EXPECT_EQ(otherCanEnter(), 0u) << "the nested lock still holds it";
    }
    EXPECT_EQ(otherCanEnter(), 1u);
}

TEST_F(SyncObjectsTest, LockTimesOutOnThePlatformClockAndTakesAnAbandonedMutex)
{
    CMutex mutex;
    HANDLE holderDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE holder = PlatformCreateThread(
        [&] {
            CSingleLock lock(&mutex, TRUE);
            WaitForSingleObject(holderDone, INFINITE);
            // `lock` must let go first: the second acquisition goes straight to the mutex, so the
            // destructor of `lock` has nothing left to release.
            lock.Unlock();
            // Taken again and never released: the mutex is abandoned when the thread ends.
            mutex.Lock();
            return 0u;
        },
        0, 0, nullptr);
    // The holder has to own the mutex before the waiter starts, or the waiter would get it without
    // waiting.
    ASSERT_TRUE(PlatformClock::Settle());

    // -1 is neither TRUE nor FALSE, so it shows that Lock has not returned yet.
    std::atomic<int> result{-1};
    HANDLE waiter = PlatformCreateThread(
        [&] {
            CSingleLock lock(&mutex);
            result = lock.Lock(100);
            return 0u;
        },
        0, 0, nullptr);
    ASSERT_TRUE(PlatformClock::Settle());
    PlatformClock::Advance(99);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(result, -1);
    PlatformClock::Advance(1);
    WaitForSingleObject(waiter, INFINITE);
    EXPECT_EQ(result, FALSE);

    SetEvent(holderDone);
    WaitForSingleObject(holder, INFINITE);
    {
        CSingleLock lock(&mutex);
        EXPECT_TRUE(lock.Lock(0)) << "an abandoned mutex is taken, and must then be released";
    }
    // Asked from another thread, since a mutex still held here would let this thread in again and
    // hide a missed release.
    EXPECT_EQ(OnOtherThread([&]() -> DWORD { return mutex.Lock(0) ? (mutex.Unlock(), 1u) : 0u; }), 1u);
    CloseHandle(waiter);
    CloseHandle(holder);
    CloseHandle(holderDone);
}

TEST_F(SyncObjectsTest, EventsAndSemaphoresKeepTheirWindowsMeaning)
{
    CEvent autoEvent;
    EXPECT_FALSE(autoEvent.Lock(0));
    autoEvent.SetEvent();
    EXPECT_TRUE(autoEvent.Lock(0));
    EXPECT_FALSE(autoEvent.Lock(0));

    CEvent manualEvent(TRUE, TRUE);
    EXPECT_TRUE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.Lock(0));
    manualEvent.ResetEvent();
    EXPECT_FALSE(manualEvent.Lock(0));

    CSemaphore semaphore(0, 2);
    CSingleLock lock(&semaphore);
    EXPECT_FALSE(lock.Lock(0));
    LONG previous = -1;
    // The count goes from 0 to 2, its maximum, so the next Unlock is refused. The lock then takes
    // one and returns it, which leaves exactly two for the waits below.
    EXPECT_TRUE(semaphore.Unlock(2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(semaphore.Unlock()) << "above its maximum";
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_TRUE(lock.Unlock());
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

    CEvent named(FALSE, TRUE, L"Vela.Test.CEvent");
    CEvent sameName(FALSE, TRUE, L"Vela.Test.CEvent");
    named.SetEvent();
    EXPECT_TRUE(sameName.Lock(0));
}

}  // namespace
