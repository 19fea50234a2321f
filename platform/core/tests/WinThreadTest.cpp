/*
 * Exercises CWinThread in its two forms: a worker that runs a plain function, and a derived class
 * that goes through InitInstance, a message loop and ExitInstance. Threads are created suspended,
 * adjusted or given a second handle, then resumed and waited for, after which exit codes and
 * ownership are checked.
 */
#include "mfc/WinThread.h"
#include "win/Files.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class WinThreadTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(0, 0); }
    void TearDown() override
    {
        // The hook and the clock are shared by the whole process, so both are put back before
        // another test runs.
        CWinThread::SetMessageLoopHook(nullptr);
        PlatformClock::SetReal();
    }
};

// Written by the worker and read by the test, hence the atomics. It lives on the test's stack, so
// the thread must have ended before the test returns.
struct Probe {
    std::atomic<int> seen{0};
    std::atomic<CWinThread*> self{nullptr};
};

UINT RecordAndReturn(LPVOID parameter)
{
    auto* probe = static_cast<Probe*>(parameter);
    probe->seen = 1;
    probe->self = AfxGetThread();
    return 77;
}

UINT EndEarly(LPVOID parameter)
{
    static_cast<Probe*>(parameter)->seen = 1;
    // Ends the thread from inside its function with exit code 12. FALSE leaves the thread object
    // for the test to delete.
    AfxEndThread(12, FALSE);
}

TEST_F(WinThreadTest, WorkerThreadRunsItsFunctionAndKeepsItsExitCode)
{
    Probe probe;
    CWinThread* thread = AfxBeginThread(RecordAndReturn, &probe, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Must be cleared while the thread is still suspended; otherwise the object could delete
    // itself before the test reads its handle and exit code.
    thread->m_bAutoDelete = FALSE;
    EXPECT_NE(thread->m_nThreadID, 0u);
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(probe.seen, 0) << "created suspended";

    thread->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, 77u);
    EXPECT_EQ(probe.self, thread);
    delete thread;

    Probe early;
    CWinThread* ending = AfxBeginThread(EndEarly, &early, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ending->m_bAutoDelete = FALSE;
    ending->ResumeThread();
    WaitForSingleObject(ending->m_hThread, INFINITE);
    GetExitCodeThread(ending->m_hThread, &code);
    EXPECT_EQ(code, 12u);
    EXPECT_EQ(early.seen, 1);
    delete ending;

    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

// ExitInstance returns 5 or 6 depending on init, so the exit code shows which path ran. The
// destructor counts into the caller's counter, which must outlive the object.
class UiThread : public CWinThread {
public:
    UiThread(bool init, std::atomic<int>* deleted) : init(init), deleted(deleted) {}
    ~UiThread() override { ++*deleted; }

    BOOL InitInstance() override { return init; }
    int ExitInstance() override { return init ? 5 : 6; }

    bool init;
    std::atomic<int>* deleted;
};

std::atomic<CWinThread*> loopSaw{nullptr};

int FakeMessageLoop(CWinThread* thread)
{
    loopSaw = thread;
    // Adding 100 marks an exit code that came through the hook: 5 becomes 105.
    return thread->ExitInstance() + 100;
}

TEST_F(WinThreadTest, UserInterfaceThreadRunsInitRunAndExitAndDeletesItself)
{
    struct Case {
        bool init;
        bool hook;
        DWORD expected;
    };
    // Without a hook the code is ExitInstance's own 5. When InitInstance returns FALSE the loop is
    // skipped, hook or not, and the code is 6.
    const Case cases[] = {{true, false, 5}, {true, true, 105}, {false, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.init << c.hook);
        CWinThread::SetMessageLoopHook(c.hook ? FakeMessageLoop : nullptr);
        loopSaw = nullptr;
        std::atomic<int> deleted{0};
        auto* thread = new UiThread(c.init, &deleted);
        ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
        // A handle of the test's own, opened before the resume, because the thread object and its
        // m_hThread are gone once the thread ends.
        HANDLE handle = OpenThread(THREAD_ALL_ACCESS, FALSE, thread->m_nThreadID);
        thread->ResumeThread();
        ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(handle, &code);
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(deleted, 1) << "auto-deleted when its thread ended";
        EXPECT_EQ(loopSaw != nullptr, c.init && c.hook);
        CloseHandle(handle);
    }
}

}  // namespace
