#include "EventLoop.h"

#include <vector>

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

namespace corvex {

EventLoop::EventLoop()
{
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The id is taken by the thread itself: asking CreateThread for it would wait until the
    // system runs the thread.
    thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
}

EventLoop::~EventLoop()
{
    Stop();
    CloseHandle(wake);
}

void EventLoop::Post(std::uint32_t delayMs, Job job)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping)
            return;
        jobs.emplace(std::make_pair(GetTickCount64() + delayMs, nextSequence++), std::move(job));
    }
    SetEvent(wake);
}

void EventLoop::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping && thread == nullptr)
            return;
        stopping = true;
    }
    SetEvent(wake);
    if (thread != nullptr && !OnLoopThread()) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
}

bool EventLoop::OnLoopThread() const { return GetCurrentThreadId() == threadId.load(std::memory_order_relaxed); }

DWORD EventLoop::Run()
{
    threadId.store(GetCurrentThreadId(), std::memory_order_relaxed);
    for (;;) {
        std::vector<Job> due;
        DWORD wait = INFINITE;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping)
                return 0;
            ULONGLONG now = GetTickCount64();
            while (!jobs.empty() && jobs.begin()->first.first <= now) {
                due.push_back(std::move(jobs.begin()->second));
                jobs.erase(jobs.begin());
            }
            if (due.empty() && !jobs.empty())
                wait = static_cast<DWORD>(jobs.begin()->first.first - now);
        }
        for (Job& job : due)
            job();
        if (due.empty())
            WaitForSingleObject(wake, wait);
    }
}

}  // namespace corvex
