/*
 * Runs a derived class's Run in a loop on a worker thread and coordinates starting, stopping and
 * ending it. Two atomic flags and a stop event carry the stop request to the loop, while
 * handleLock decides who closes the thread handle: the stopping caller if one is waiting,
 * otherwise the thread itself on its way out.
 */
#include "model/ThreadBase.h"

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <cstdio>

namespace {

// Thread creation leaves the priority alone with this value.
constexpr int kKeepPriority = 127;
constexpr DWORD kIdlePauseMs = 5;

HANDLE CreateWorkerThread(DWORD stackSize, DWORD (*procedure)(void*), void* parameter, int priority,
                          DWORD* threadId)
{
    bool setPriority = priority != kKeepPriority;
    // Created suspended when a priority is wanted, so that no code of the thread runs before the
    // priority is set.
    HANDLE handle = CreateThread(nullptr, stackSize, procedure, parameter, setPriority ? CREATE_SUSPENDED : 0,
                                 threadId);
    if (handle && setPriority) {
        SetThreadPriority(handle, priority);
        ResumeThread(handle);
    }
    return handle;
}

}  // namespace

ThreadBase::ThreadBase(DWORD stackSize) : stackSize(stackSize)
{
    // Manual reset: once set, the event ends every later pause too, until Start resets it.
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ThreadBase::~ThreadBase()
{
    // The thread must be gone before the event is closed, because its pauses wait on that event.
    StopThread();
    if (stopEvent)
        CloseHandle(stopEvent);
}

// Waits on the stop event instead of sleeping; a timeout means the full time passed without a
// stop.
bool ThreadBase::PauseFor(DWORD ms)
{
    return WaitForSingleObject(stopEvent, ms) == WAIT_TIMEOUT;
}

bool ThreadBase::Start()
{
    CLockGuard guard(handleLock);
    if (!stopFlag.load() || running.load())
        return true;
    // Flags and event are prepared before the thread exists: Loop tests stopFlag first and would
    // end at once if it were still true.
    stopFlag.store(false);
    running.store(true);
    ResetEvent(stopEvent);
    // The thread's exit path takes handleLock, so it never sees the handle before it is stored.
    DWORD id = 0;
    HANDLE handle = CreateWorkerThread(stackSize, &ThreadBase::ThreadProcedure, this, kKeepPriority, &id);
    if (!handle) {
        stopFlag.store(true);
        running.store(false);
        return false;
    }
    thread = handle;
    threadId = id;
    return true;
}

bool ThreadBase::Stop()
{
    StopThread();
    return true;
}

void ThreadBase::StopThread()
{
    HANDLE waitOn = nullptr;
    {
        CLockGuard guard(handleLock);
        if (!running.load() || !thread)
            return;
        stopFlag.store(true);
        // Tells the exit path of Loop to leave the handle open, since it is waited on and closed
        // here.
        stopWaiting = true;
        waitOn = thread;
        SetEvent(stopEvent);
    }
    // Waits without the lock, because Loop needs handleLock to finish; holding it here would block
    // both threads for good.
    WaitForSingleObject(waitOn, INFINITE);
    CLockGuard guard(handleLock);
    DWORD exitCode = 0;
    GetExitCodeThread(waitOn, &exitCode);
    CloseHandle(waitOn);
    thread = nullptr;
    stopWaiting = false;
}

bool ThreadBase::Terminate(DWORD)
{
    HANDLE target = nullptr;
    {
        CLockGuard guard(handleLock);
        if (!running.load() || !thread)
            return true;
        stopFlag.store(true);
        stopWaiting = true;
        target = thread;
        SetEvent(stopEvent);
    }
    // Outside the lock: the thread's exit path takes it while it ends.
    TerminateThread(target, static_cast<DWORD>(-1));
    CLockGuard guard(handleLock);
    // A terminated thread does not reach the end of Loop, so the state that Loop would have reset
    // is reset here.
    running.store(false);
    CloseHandle(target);
    thread = nullptr;
    stopWaiting = false;
    return true;
}

DWORD ThreadBase::ThreadProcedure(void* parameter)
{
    static_cast<ThreadBase*>(parameter)->Loop();
    return 0;
}

void ThreadBase::Loop()
{
    DWORD id = GetCurrentThreadId();
    while (!stopFlag.load()) {
        std::int32_t result = Run();
        if (result < 0) {
            std::printf("thread=%d exit because of return value!\n", static_cast<int>(id));
            break;
        }
        // The result of the pause can be ignored, as the loop condition checks stopFlag next.
        if (result == 0)
            PauseFor(kIdlePauseMs);
    }
    {
        CLockGuard guard(handleLock);
        stopFlag.store(true);
        // With no stopper waiting, the thread closes its own handle, which does not end the
        // thread. A null handle then makes a later StopThread return without waiting.
        if (!stopWaiting && thread) {
            CloseHandle(thread);
            thread = nullptr;
        }
        running.store(false);
    }
    // Nothing of the object is touched from here on: Stop or the destructor may already run.
    std::printf("thread exit: %d\n", static_cast<int>(id));
    std::fflush(stdout);
}
