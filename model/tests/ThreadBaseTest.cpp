/*
 * Checks locking, reference counting and the worker thread base class by their visible effects.
 * Lock state is probed from a second thread, and deletions are counted by a destructor. For the
 * thread tests, StepThread lets a test script the value Run returns while it records the calls and
 * the thread ids. Those tests run on a virtual clock: they start a worker, let the clock settle,
 * read the counts, then advance time by hand, so no result depends on real delays.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/AddRefAble.h"
#include "model/LockSection.h"
#include "model/ThreadBase.h"
#include "win/Files.h"
#include "win/Threads.h"
#include "win/Time.h"

namespace {

// A section can be entered again by the thread that owns it, so asking from the test's own thread
// would prove nothing. The join comes before the read of entered, which is why a plain bool is
// enough.
bool OtherThreadCanEnter(CLockSection& section)
{
    bool entered = false;
    std::thread other([&] {
        entered = section.TryEnter();
        if (entered)
            section.Leave();
    });
    other.join();
    return entered;
}

TEST(LockSection, TeardownTwiceIsHarmless)
{
    CLockSection section;
    section.Enter();
    section.Leave();
    section.Teardown();
    EXPECT_TRUE(section.IsDeleted());
    section.Teardown();
    EXPECT_TRUE(section.IsDeleted());
}

TEST(LockGuard, HoldsTheSectionOnceWhateverTheCalls)
{
    CLockSection section;
    {
        CLockGuard guard(section);
        EXPECT_FALSE(OtherThreadCanEnter(section));
        guard.Lock();  // already held: must not enter a second time
        guard.Unlock();
        // One Unlock has to free the section. Had the repeated Lock entered a second time, one
        // entry would remain and the other thread would be refused.
        EXPECT_TRUE(OtherThreadCanEnter(section));
        guard.Unlock();
        EXPECT_FALSE(guard.IsHeld());
        guard.Lock();
        EXPECT_FALSE(OtherThreadCanEnter(section));
    }
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(LockGuard, UnlockedGuardDoesNotLeaveAgainAtScopeEnd)
{
    CLockSection section;
    section.Enter();
    {
        // The guard adds a second entry on this thread and Unlock takes it back, leaving one. A
        // further Leave in the guard's destructor would drop that to zero and let the other thread
        // in.
        CLockGuard guard(section);
        guard.Unlock();
    }
    // Our own entry must still hold the section.
    EXPECT_FALSE(OtherThreadCanEnter(section));
    section.Leave();
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

// Counts destructor runs in a counter owned by the test, which has to outlive the object because
// it is held by reference.
class Tracked : public KV_IAddRefAble {
public:
    explicit Tracked(std::atomic<int>& deletions) : deletions(deletions) {}
    ~Tracked() override { ++deletions; }

private:
    std::atomic<int>& deletions;
};

TEST(AddRefAble, ReleaseDeletesWhenTheCountReachesZeroOrBelow)
{
    std::atomic<int> deletions{0};
    // A new object starts at count 0, since the first AddRef below returns 1. Release without any
    // AddRef therefore deletes it at once, and the reported value is 0, not -1.
    EXPECT_EQ((new Tracked(deletions))->Release(), 0);
    EXPECT_EQ(deletions, 1);

    auto* kept = new Tracked(deletions);
    EXPECT_EQ(kept->AddRef(), 1);
    EXPECT_EQ(kept->AddRef(), 2);
    EXPECT_EQ(kept->Release(), 1);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(deletions, 2);
}

TEST(AddRefAble, CountsAcrossThreadsAndDeletesOnce)
{
    std::atomic<int> deletions{0};
    auto* shared = new Tracked(deletions);
    // This reference keeps the count at 1 or more while the threads run. Their 4 x 5000 AddRef and
    // Release pairs cancel out, so only the last Release after the joins may delete.
    shared->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 5000; ++i) {
                shared->AddRef();
                shared->Release();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(deletions, 1);
}

// Worker whose steps are scripted by the test. The value returned from step steers the loop:
// negative ends the thread, zero pauses it for 5 ms, positive asks for the next step at once.
class StepThread : public ThreadBase {
public:
    // Stop has to be called here, while step, ids and this Run still exist. By the time the base
    // destructor runs they are already gone.
    ~StepThread() override { Stop(); }

    int Run() override
    {
        // The step number is 1 on the first call and goes on rising across restarts of the same
        // object.
        int n = ++calls;
        {
            std::lock_guard<std::mutex> hold(idsLock);
            ids.insert(GetCurrentThreadId());
        }
        return step ? step(n) : 0;
    }

    HANDLE Handle() const { return thread; }
    std::set<DWORD> Ids()
    {
        // Returns a copy made under the lock, as the worker may be inserting at the same moment.
        std::lock_guard<std::mutex> hold(idsLock);
        return ids;
    }

    std::function<int(int)> step;
    std::atomic<int> calls{0};

private:
    std::mutex idsLock;
    std::set<DWORD> ids;
};

class ThreadBaseTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(1'700'000'000'000LL); }
    // Workers are locals of the test bodies, so they are destroyed before the clock goes back to
    // real time.
    void TearDown() override { PlatformClock::SetReal(); }
};

TEST_F(ThreadBaseTest, StopOfAThreadNeverStartedReturnsAtOnce)
{
    StepThread worker;
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(worker.IsStopped());
    EXPECT_EQ(worker.calls, 0);
}

TEST_F(ThreadBaseTest, ZeroSleepsFiveMillisecondsBetweenSteps)
{
    // Declared before worker, so it is destroyed after the thread that reads it has been stopped.
    std::atomic<bool> finish{false};
    StepThread worker;
    worker.step = [&](int) { return finish ? -1 : 0; };
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(worker.calls, 1);
    PlatformClock::Advance(4);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(worker.calls, 1);
    // 4 ms were not enough; this one completes the 5 ms pause and allows the second step.
    PlatformClock::Advance(1);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(worker.calls, 2);
    finish = true;
    PlatformClock::Advance(5);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_FALSE(worker.IsRunning());
}

TEST_F(ThreadBaseTest, PositiveRunsTheNextStepWithoutPause)
{
    std::atomic<bool> finish{false};
    StepThread worker;
    // Steps 1 to 49 return 1 and run straight on. Step 50 returns 0 and pauses, so the count
    // stands at 50.
    worker.step = [&](int n) { return finish ? -1 : (n < 50 ? 1 : 0); };
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    // Fifty steps with no time passing: only the last one asked for a pause.
    EXPECT_EQ(worker.calls, 50);
    finish = true;
    PlatformClock::Advance(5);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_FALSE(worker.IsRunning());
}

TEST_F(ThreadBaseTest, StartTwiceMakesOneThread)
{
    std::atomic<bool> finish{false};
    StepThread worker;
    worker.step = [&](int) { return finish ? -1 : 0; };
    EXPECT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    finish = true;
    PlatformClock::Advance(5);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(worker.Ids().size(), 1u);
}

TEST_F(ThreadBaseTest, NegativeStepEndsTheThreadWithBothLinesAndClosesItsHandle)
{
    StepThread worker;
    worker.step = [](int) { return -1; };
    // Capture has to begin before Start, because the thread may print its exit lines straight
    // away.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.IsStopped());
    // Taken before Stop, which resets the stored handle to null. Closing the saved value must then
    // fail, which shows that it was closed already.
    HANDLE handle = worker.Handle();
    EXPECT_TRUE(worker.Stop());
    std::string out = testing::internal::GetCapturedStdout();
    DWORD id = *worker.Ids().begin();
    EXPECT_EQ(out, "thread=" + std::to_string(id) + " exit because of return value!\nthread exit: " +
                       std::to_string(id) + "\n");
    EXPECT_EQ(worker.Handle(), nullptr);
    if (handle != nullptr) {
        EXPECT_FALSE(CloseHandle(handle)) << "the handle of the ended thread was left open";
    }

    // A stopped object starts again.
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(worker.calls, 2);
}

TEST_F(ThreadBaseTest, TerminateStopsTheThreadAndClosesItsHandle)
{
    StepThread worker;
    // This step never ends the thread by itself, so Terminate finds it alive.
    worker.step = [](int) { return 0; };
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    HANDLE handle = worker.Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(worker.Terminate());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.IsStopped());
    EXPECT_EQ(worker.Handle(), nullptr);
    EXPECT_FALSE(CloseHandle(handle)) << "the handle of the terminated thread was left open";
}

}  // namespace
