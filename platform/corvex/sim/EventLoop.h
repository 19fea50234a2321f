#pragma once
// The simulator's own thread: runs jobs at their time on the platform clock, in order of time and
// then of posting. Every event of the library leaves from here, never from a caller's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "win/Types.h"

namespace corvex {

class EventLoop {
public:
    using Job = std::function<void()>;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the loop has stopped, which drops the job.
    bool Post(std::uint32_t delayMs, Job job);
    // Waits until the jobs due by now have run, at most timeoutMs; false when they have not.
    bool Flush(DWORD timeoutMs);
    // Ends the thread once the job it runs, if any, is done; what is still queued is dropped, and
    // so are later posts.
    void Stop();
    bool OnLoopThread() const;

private:
    DWORD Run();

    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
    std::atomic<DWORD> threadId{0};  // set by the loop's thread as it starts
    std::mutex lock;
    std::multimap<std::pair<ULONGLONG, std::uint64_t>, Job> jobs;  // guarded by lock
    std::uint64_t nextSequence = 0;                                 // guarded by lock
    bool stopping = false;                                          // guarded by lock
};

}  // namespace corvex
