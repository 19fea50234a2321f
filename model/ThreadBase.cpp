#include "model/ThreadBase.h"

#include <cstdio>

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Time.h"

ThreadBase::~ThreadBase()
{
    Stop();
}

bool ThreadBase::Start()
{
    if (stopped.load() == 0 || running.load() != 0)
        return true;
    CloseFinishedThread();
    stopped.store(0);
    running.store(1);
    DWORD id = 0;
    thread = CreateThread(nullptr, stackSize, &ThreadBase::ThreadProc, this, 0, &id);
    if (thread == nullptr) {
        stopped.store(1);
        running.store(0);
        return false;
    }
    threadId.store(id);
    return true;
}

bool ThreadBase::Stop()
{
    if (running.load() == 0) {
        CloseFinishedThread();
        return true;
    }
    if (GetCurrentThreadId() == threadId.load()) {
        stopped.store(1);
        return true;
    }
    HANDLE handle = thread;
    stopped.store(1);
    if (handle == nullptr)
        return true;
    DWORD exitCode = 0;
    if (WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0 && GetExitCodeThread(handle, &exitCode)) {
        CloseHandle(handle);
        thread = nullptr;
    }
    return true;
}

bool ThreadBase::Terminate(int)
{
    if (running.load() == 0)
        return true;
    // Raised first: the worker leaves its loop as soon as it is asked to stop.
    stopped.store(1);
    if (thread != nullptr && TerminateThread(thread, static_cast<DWORD>(-1))) {
        CloseHandle(thread);
        thread = nullptr;
        running.store(0);
    }
    return true;
}

void ThreadBase::CloseFinishedThread()
{
    if (thread == nullptr || GetCurrentThreadId() == threadId.load())
        return;
    if (WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0) {
        CloseHandle(thread);
        thread = nullptr;
    }
}

DWORD ThreadBase::ThreadProc(LPVOID object)
{
    auto* self = static_cast<ThreadBase*>(object);
    if (self == nullptr)
        return 0;
    DWORD id = GetCurrentThreadId();
    while (self->stopped.load() == 0 && !PlatformThreadStopRequested()) {
        int result = self->Run();
        if (result < 0) {
            std::printf("thread=%d exit because of return value!\n", static_cast<int>(id));
            std::fflush(stdout);
            break;
        }
        if (result == 0)
            Sleep(5);
    }
    self->stopped.store(1);
    std::printf("thread exit: %d\n", static_cast<int>(id));
    std::fflush(stdout);
    self->running.store(0);
    return 0;
}
