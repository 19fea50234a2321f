#pragma once
// The platform's own process-wide locks: the wait lock that every wait, suspend and resume takes,
// and the tables of handles and threads. SuspendThread stops a thread by a signal wherever it is
// running; a thread stopped while it holds one of these would stop every thread that needs it, the
// one that is to resume it first. So a thread counts the platform locks it holds, and a stop that
// reaches it meanwhile is kept until it lets the last of them go.

#include <mutex>

namespace vela_sync {

class PlatformLock {
public:
    void lock();
    bool try_lock();
    void unlock();
    // For a condition wait, which lets the mutex go and takes it back inside. The lock still counts
    // as held meanwhile: a stop that arrives during the wait is kept until the lock is let go.
    std::mutex& native() { return mutex; }

private:
    std::mutex mutex;
};

// For the stop's signal handler: true when the calling thread holds a platform lock, in which case
// the stop is kept and `stop` is run when the thread lets its last platform lock go.
bool KeepStopWhileLocked(void (*stop)());

}  // namespace vela_sync
