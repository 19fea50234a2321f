/*
 * Runs posted jobs on one thread of its own. Post files a job under its due time and signals the
 * wake event; Run moves the due jobs out under the lock, runs them without it and sleeps until the
 * next due time or a signal. Stop sets a flag that Run checks before each batch.
 */
#include "EventLoop.h"

#include <chrono>
#include <condition_variable>
#include <memory>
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

bool EventLoop::Post(std::uint32_t delayMs, Job job)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping)
            return false;
        // The sequence number breaks ties, so jobs due at the same tick run in the order of
        // posting.
        jobs.emplace(std::make_pair(GetTickCount64() + delayMs, nextSequence++), std::move(job));
    }
    // The auto-reset event stays signalled until a wait takes it, so a post made just before Run
    // starts waiting is not lost.
    SetEvent(wake);
    return true;
}

bool EventLoop::Flush(DWORD timeoutMs)
{
    // Waiting here on the loop's own thread would block the very job that ends the wait.
    if (OnLoopThread())
        return false;
    // A job due now runs after every job due before it. Its state is shared: a flush that gave up
    // leaves it to the job.
    struct Mark {
        std::mutex lock;
        std::condition_variable reached;
        bool done = false;
    };
    auto mark = std::make_shared<Mark>();
    const bool posted = Post(0, [mark] {
        std::lock_guard<std::mutex> guard(mark->lock);
        mark->done = true;
        mark->reached.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> guard(mark->lock);
    return mark->reached.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return mark->done; });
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
    // A job that calls Stop cannot wait for its own thread; the handle then stays for a later Stop
    // from outside.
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
            // With nothing due, the first job lies after now, so the subtraction cannot wrap.
            if (due.empty() && !jobs.empty())
                wait = static_cast<DWORD>(jobs.begin()->first.first - now);
        }
        // Run outside the lock, so a job can itself call Post.
        for (Job& job : due)
            job();
        if (due.empty())
            WaitForSingleObject(wake, wait);
    }
}

}  // namespace corvex
