#include "SyncWait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unistd.h>
#include <sys/syscall.h>
#include <unordered_map>
#include <vector>

namespace vela_sync {

namespace {

// The threads asleep in a platform wait now; guarded by KernelWaitLock(). Each sleeps on its own
// condition, so a change wakes only the threads it concerns.
std::vector<ThreadState*>& Sleepers()
{
    static auto* sleepers = new std::vector<ThreadState*>();
    return *sleepers;
}

// Marks the thread woken (Settle then counts it busy until it sleeps again) and wakes it.
void WakeSleeperLocked(ThreadState& state)
{
    state.woken = true;
    state.wake.notify_one();
}

// Threads made by CreateThread that have not yet registered; guarded by KernelWaitLock().
std::size_t threadsStarting = 0;

PlatformLock& RegistryLock()
{
    static PlatformLock lock;
    return lock;
}

// Live threads by id; guarded by RegistryLock(). Lock order: KernelWaitLock(), then this.
std::unordered_map<DWORD, std::weak_ptr<ThreadState>>& Registry()
{
    static auto* registry = new std::unordered_map<DWORD, std::weak_ptr<ThreadState>>();
    return *registry;
}

// Set when the thread's holder has been destroyed. Trivially destructible, so it can still be read
// by destructors of other thread-local and static objects that run after the holder's and wait.
thread_local bool holderDestroyed = false;

struct ThreadHolder {
    std::shared_ptr<ThreadState> state;

    ~ThreadHolder()
    {
        holderDestroyed = true;
        if (!state)
            return;
        {
            std::lock_guard waitGuard(KernelWaitLock());
            AbandonMutexesLocked(state->id);
            state->counted = false;
            WakeAllLocked();
        }
        std::lock_guard guard(RegistryLock());
        auto it = Registry().find(state->id);
        if (it != Registry().end() && it->second.lock() == state)
            Registry().erase(it);
    }
};

thread_local ThreadHolder holder;

void Register(const std::shared_ptr<ThreadState>& state)
{
    std::lock_guard guard(RegistryLock());
    Registry()[state->id] = state;
}

// The state of a thread whose holder is gone: the order in which thread-local and static objects
// are destroyed is not ours to choose, and their destructors may still wait. The few made are kept
// for the life of the process.
const std::shared_ptr<ThreadState>& LateThreadState()
{
    thread_local std::shared_ptr<ThreadState>* late = nullptr;
    if (late == nullptr) {
        static std::mutex lock;
        static auto* kept = new std::vector<std::unique_ptr<std::shared_ptr<ThreadState>>>();
        auto state = std::make_unique<std::shared_ptr<ThreadState>>(std::make_shared<ThreadState>());
        (*state)->id = CurrentThreadId();
        late = state.get();
        std::lock_guard guard(lock);
        kept->push_back(std::move(state));
    }
    return *late;
}

}  // namespace

DWORD CurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

std::shared_ptr<ThreadState> NewThreadState()
{
    return std::make_shared<ThreadState>();
}

void InstallThreadState(std::shared_ptr<ThreadState> state)
{
    state->id = CurrentThreadId();
    holder.state = std::move(state);
    Register(holder.state);
}

std::shared_ptr<ThreadState> CurrentThreadStatePtr()
{
    if (holderDestroyed)
        return LateThreadState();
    if (!holder.state)
        InstallThreadState(NewThreadState());
    return holder.state;
}

ThreadState& CurrentThreadState()
{
    if (holderDestroyed)
        return *LateThreadState();
    if (!holder.state)
        InstallThreadState(NewThreadState());
    return *holder.state;
}

std::shared_ptr<ThreadState> FindThreadState(DWORD threadId)
{
    std::lock_guard guard(RegistryLock());
    auto it = Registry().find(threadId);
    return it == Registry().end() ? nullptr : it->second.lock();
}

void WakeAllLocked()
{
    for (ThreadState* sleeper : Sleepers())
        WakeSleeperLocked(*sleeper);
}

void WakeWaitersOfLocked(const KernelObject* object)
{
    for (ThreadState* sleeper : Sleepers()) {
        const KernelObject* const* begin = sleeper->waitObjects;
        if (begin != nullptr &&
            std::find(begin, begin + sleeper->waitObjectCount, object) != begin + sleeper->waitObjectCount)
            WakeSleeperLocked(*sleeper);
    }
}

void WakeThreadLocked(ThreadState& state)
{
    if (state.blocked)
        WakeSleeperLocked(state);
}

void WakeAll()
{
    std::lock_guard guard(KernelWaitLock());
    WakeAllLocked();
}

void ThreadStartingLocked()
{
    ++threadsStarting;
}

void ThreadStartedLocked()
{
    --threadsStarting;
}

bool AllCountedThreadsIdleLocked()
{
    // A thread still waiting to be scheduled is not idle: its creator may be blocked on it.
    if (threadsStarting > 0)
        return false;
    std::lock_guard guard(RegistryLock());
    for (auto& [id, weak] : Registry()) {
        auto state = weak.lock();
        if (state && state->counted && (!state->blocked || state->woken))
            return false;
    }
    return true;
}

WaitClock::WaitClock(DWORD timeoutMs)
    : infinite(timeoutMs == 0xFFFFFFFFu), timeout(timeoutMs), clockEpoch(ClockEpoch()),
      deadlineTick(ClockTick() + timeoutMs)
{
}

bool WaitClock::Expired()
{
    if (infinite)
        return false;
    std::uint64_t epoch = ClockEpoch();
    if (epoch != clockEpoch) {
        // The clock changed mode under us: measure the whole time-out again on the new clock.
        clockEpoch = epoch;
        deadlineTick = ClockTick() + timeout;
        return timeout == 0;
    }
    return ClockTick() >= deadlineTick;
}

void WaitClock::Block(std::unique_lock<PlatformLock>& lock, ThreadState& self)
{
    self.blocked = true;
    self.woken = false;
    Sleepers().push_back(&self);
    std::unique_lock<std::mutex> held(lock.mutex()->native(), std::adopt_lock);
    if (infinite || ClockIsVirtual()) {
        // Virtual time-outs are ended by PlatformClock::Advance, which wakes every waiter.
        self.wake.wait(held);
    } else {
        auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineTick));
        self.wake.wait_until(held, deadline);
    }
    held.release();
    std::erase(Sleepers(), &self);
    self.blocked = false;
}

}  // namespace vela_sync
