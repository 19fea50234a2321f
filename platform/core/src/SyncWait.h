#pragma once
// The one wait machinery of the platform: every wait, sleep and timed condition blocks on the
// kernel-object wait condition under KernelWaitLock(), and measures its time-out on the platform
// clock. Per-thread state carries what may end a wait besides the objects: a stop request, a
// message arriving for MsgWaitForMultipleObjects, and what PlatformClock::Settle needs to know
// whether the thread is idle.

#include "KernelObject.h"
#include "win/Types.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vela_sync {

struct ThreadState {
    DWORD id = 0;
    std::atomic<bool> stopRequested{false};  // the stop token; stays set
    // Waits and sleeps end early while set. Cleared when TerminateThread gives up on the thread,
    // so that a thread which ignores the stop does not spin through its sleeps forever.
    std::atomic<bool> interruptWaits{false};
    // All below guarded by KernelWaitLock().
    bool messageWake = false;
    bool blocked = false;          // inside a platform wait
    bool woken = false;            // woken since it last went to sleep
    bool counted = false;          // a thread of CreateThread that has not ended yet
    // The kernel objects of the wait under way (none for waits on other conditions): a change of
    // one of them wakes this thread alone.
    const KernelObject* const* waitObjects = nullptr;
    std::size_t waitObjectCount = 0;
    std::condition_variable wake;  // the thread sleeps on its own condition
};

// The calling thread's state, made on first use; it lives as long as the thread or its owner.
ThreadState& CurrentThreadState();
std::shared_ptr<ThreadState> CurrentThreadStatePtr();
// Threads made by CreateThread get their state from the creator, so a stop can be requested
// before the thread has run.
std::shared_ptr<ThreadState> NewThreadState();
void InstallThreadState(std::shared_ptr<ThreadState> state);
// Null when no such thread lives. Takes KernelWaitLock(): do not call it with the lock held.
std::shared_ptr<ThreadState> FindThreadState(DWORD threadId);
DWORD CurrentThreadId();

// Wakes every waiter after a state change; the caller holds KernelWaitLock().
void WakeAllLocked();
// The same, taking the lock.
void WakeAll();
// Wakes the threads waiting on this object, after its state changed; the caller holds
// KernelWaitLock(). Waits on anything else do not look at objects, so they sleep on.
void WakeWaitersOfLocked(const KernelObject* object);
// Wakes one thread if it waits, for what only it looks at (its message wake); the caller holds
// KernelWaitLock().
void WakeThreadLocked(ThreadState& state);

enum class WaitEnd { Ready, TimedOut, Stopped };

// Blocks until ready() holds, the time-out runs out on the platform clock, or the thread is asked
// to stop. ready() is called with the lock held, first before any blocking. INFINITE waits do not
// time out. With stopEndsWait false a stop request does not end the wait.
template <class Ready>
WaitEnd WaitLocked(std::unique_lock<PlatformLock>& lock, DWORD timeoutMs, Ready&& ready, bool stopEndsWait = true);

// Non-template core of WaitLocked.
class WaitClock {
public:
    explicit WaitClock(DWORD timeoutMs);
    bool Expired();
    // Sleeps once on the condition; returns after a wake-up, the deadline or a spurious wake.
    void Block(std::unique_lock<PlatformLock>& lock, ThreadState& self);

private:
    bool infinite;
    DWORD timeout;
    std::uint64_t clockEpoch;
    std::uint64_t deadlineTick;
};

template <class Ready>
WaitEnd WaitLocked(std::unique_lock<PlatformLock>& lock, DWORD timeoutMs, Ready&& ready, bool stopEndsWait)
{
    ThreadState& self = CurrentThreadState();
    WaitClock clock(timeoutMs);
    for (;;) {
        if (ready())
            return WaitEnd::Ready;
        if (stopEndsWait && self.interruptWaits.load(std::memory_order_relaxed))
            return WaitEnd::Stopped;
        if (clock.Expired())
            return WaitEnd::TimedOut;
        clock.Block(lock, self);
    }
}

// Gives up the mutexes a thread still owns as abandoned (Sync.cpp); called when the thread ends,
// with KernelWaitLock() held. Harmless to call twice.
void AbandonMutexesLocked(DWORD threadId);

// Settle support: true when every live thread of CreateThread is blocked in a platform wait and
// nothing has woken waiters since it went to sleep. Caller holds KernelWaitLock().
bool AllCountedThreadsIdleLocked();
// A thread of CreateThread enters the registry only once the system runs it; from its creation
// until then (or until its creation fails) it is counted by these. Caller holds KernelWaitLock().
void ThreadStartingLocked();
void ThreadStartedLocked();

// The clock's tick in ms and the epoch that changes when the clock switches mode (Time.cpp).
std::uint64_t ClockTick();
std::uint64_t ClockEpoch();
bool ClockIsVirtual();

}  // namespace vela_sync
