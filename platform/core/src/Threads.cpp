/*
 * Runs Windows-style threads on top of pthreads. A ThreadObject is shared by its handles and by
 * the running thread; PlatformCreateThread starts ThreadMain, which publishes the id, waits out a
 * suspended start, runs the body and lets Finish signal the end. Suspending a running thread goes
 * through a signal whose handler sleeps while a slot in a fixed table has a count above zero.
 * Termination is a request that the thread must notice, with a bounded wait for it to end. Thread
 * state is guarded by KernelWaitLock(), the id table by its own lock.
 */
#include "win/Threads.h"

#include "KernelObject.h"
#include "SyncWait.h"
#include "win/Crash.h"
#include "win/LastError.h"
#include "win/Sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits.h>
#include <unordered_map>
#include <vector>

namespace {

const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Longest time TerminateThread waits for the target to end; PlatformSetTerminateBound changes it.
std::atomic<DWORD> terminateBoundMs{5000};

// Thrown by ExitThread and caught in ThreadMain, so that leaving a thread early unwinds its stack
// and runs destructors.
struct ThreadExitSignal {
    DWORD code;
};

// The object behind a thread handle. Threads started here report their end through Finish; for
// foreign ones nobody sets ended, so IsSignalled probes the id with signal 0, which delivers
// nothing and fails once the thread is gone.
class ThreadObject : public KernelObject {
public:
    bool IsWaitable() const override { return true; }
    bool IsSignalled() const override
    {
        if (ended)
            return true;
        // A thread the platform did not start cannot tell us when it ends: ask the system.
        return foreign && id != 0 && ::syscall(SYS_tgkill, ::getpid(), id, 0) != 0;
    }

    // Emptied by ThreadMain after the run, so whatever it captured is released on the thread
    // itself, before the handle is signalled.
    std::function<DWORD()> body;
    std::shared_ptr<vela_sync::ThreadState> state;
    bool foreign = false;  // a thread not made by CreateThread (the main thread, library threads)
    // All below guarded by KernelWaitLock().
    DWORD id = 0;  // the system's, known once the thread runs
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminateRequested = false;
    // Kept from the first TerminateThread call; Finish prefers it to the code the body returned.
    DWORD terminateCode = 0;
    DWORD startSuspendCount = 0;  // held before the body runs (CREATE_SUSPENDED)
    int priority = THREAD_PRIORITY_NORMAL;
};

// Finds threads by system id. The pointers are weak, so being listed does not keep a thread's
// object alive, and a lookup can meet an expired entry.
struct ThreadTable {
    vela_sync::PlatformLock lock;
    std::unordered_map<DWORD, std::weak_ptr<ThreadObject>> byId;  // guarded by lock
};

ThreadTable& Threads()
{
    // Deliberately not freed: detached threads may still use the table while the process shuts
    // down.
    static auto* table = new ThreadTable();
    return *table;
}

// Keeps the running thread's own object alive even when every handle to it is closed. It stays
// empty in a foreign thread until CurrentThreadObject first needs it.
thread_local std::shared_ptr<ThreadObject> currentThread;

void Publish(const std::shared_ptr<ThreadObject>& thread, DWORD id)
{
    std::lock_guard guard(Threads().lock);
    auto& byId = Threads().byId;
    // Threads the platform did not start leave no word when they end: sweep now and then.
    if (byId.size() >= 64 && byId.size() % 64 == 0)
        std::erase_if(byId, [](const auto& entry) { return entry.second.expired(); });
    // Assignment replaces a stale entry when the system has given the id to a new thread.
    byId[id] = thread;
}

void Unpublish(const ThreadObject* thread, DWORD id)
{
    std::lock_guard guard(Threads().lock);
    auto it = Threads().byId.find(id);
    // Erase only an entry that still points at this thread; the id may meanwhile have been
    // published for another object.
    if (it != Threads().byId.end() && it->second.lock().get() == thread)
        Threads().byId.erase(it);
}

std::shared_ptr<ThreadObject> FindThread(DWORD id)
{
    std::lock_guard guard(Threads().lock);
    auto it = Threads().byId.find(id);
    return it == Threads().byId.end() ? nullptr : it->second.lock();
}

std::shared_ptr<ThreadObject> CurrentThreadObject()
{
    // Foreign threads get their object on first use. The id is filled in before Publish, so
    // ThreadIdOf has nothing to wait for.
    if (!currentThread) {
        auto thread = std::make_shared<ThreadObject>();
        thread->foreign = true;
        thread->state = vela_sync::CurrentThreadStatePtr();
        thread->id = vela_sync::CurrentThreadId();
        Publish(thread, thread->id);
        currentThread = thread;
    }
    return currentThread;
}

DWORD ThreadIdOf(ThreadObject& thread)
{
    // Blocks until ThreadMain has stored the id. That happens before the wait for a suspended
    // start, so a CREATE_SUSPENDED thread still gives its id without being resumed.
    std::unique_lock lock(KernelWaitLock());
    vela_sync::WaitLocked(
        lock, INFINITE, [&] { return thread.id != 0; }, false);
    return thread.id;
}

std::shared_ptr<ThreadObject> LookupThread(HANDLE handle)
{
    // The pseudo handle means whichever thread is asking, so it is resolved before the handle
    // lookup and has no entry there.
    if (handle == kCurrentThreadPseudoHandle)
        return CurrentThreadObject();
    auto thread = LookupKernelObjectAs<ThreadObject>(handle);
    if (!thread)
        SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

void Finish(ThreadObject& thread, DWORD code)
{
    // Everything that marks the end happens under one hold of the lock, so a woken waiter finds
    // the exit code already in place. If the body returns 0 after TerminateThread asked for 7, the
    // exit code is 7.
    std::lock_guard guard(KernelWaitLock());
    vela_sync::AbandonMutexesLocked(thread.id);
    thread.exitCode = thread.terminateRequested ? thread.terminateCode : code;
    // STILL_ACTIVE as an exit code would read as "running" forever; Windows lets it through, but
    // a waiter is told by the handle, which is signalled all the same.
    thread.ended = true;
    thread.state->counted = false;
    vela_sync::WakeAllLocked();
}

void* ThreadMain(void* raw)
{
    // The argument is a heap-allocated shared_ptr made by PlatformCreateThread. Its ownership
    // passes to this thread: copy it first, then delete the carrier.
    std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(raw));
    delete static_cast<std::shared_ptr<ThreadObject>*>(raw);
    // A crash on this thread, a stack overflow included, still reaches the crash filter.
    ScopedCrashStack crashStack;
    currentThread = self;
    vela_sync::InstallThreadState(self->state);
    Publish(self, self->state->id);
    bool run;
    {
        std::unique_lock lock(KernelWaitLock());
        self->id = self->state->id;
        // Registered above, so Settle now sees the thread itself.
        vela_sync::ThreadStartedLocked();
        // Wakes callers blocked in ThreadIdOf, now that the id is set.
        vela_sync::WakeAllLocked();
        vela_sync::WaitLocked(
            lock, INFINITE, [&] { return self->startSuspendCount == 0 || self->terminateRequested; }, false);
        // A thread terminated before its start skips the body altogether; Finish then supplies the
        // requested exit code.
        run = !self->terminateRequested;
    }
    DWORD code = 0;
    if (run) {
        try {
            code = self->body();
        } catch (const ThreadExitSignal& exit) {
            code = exit.code;
        }
    }
    self->body = nullptr;
    // Taken out of the table while the id still belongs to this thread, since the system may hand
    // it out again after the exit.
    Unpublish(self.get(), self->state->id);
    Finish(*self, code);
    return nullptr;
}

// ---- Holding running threads for SuspendThread --------------------------------------------------

// The hold counts live in a fixed table that the signal handler can search without locks.
struct HoldSlot {
    std::atomic<DWORD> threadId{0};
    std::atomic<int> count{0};
};
// Upper limit on threads held at one time. When no slot is free, SuspendThread fails with
// ERROR_NOT_ENOUGH_MEMORY.
constexpr std::size_t kHoldSlots = 512;
HoldSlot holdSlots[kHoldSlots];

HoldSlot* FindHoldSlot(DWORD id, bool claim)
{
    // Looks for the thread's own slot before claiming a free one, so repeated suspends share one
    // count. Callers must not pass 0, which would match a free slot.
    for (HoldSlot& slot : holdSlots) {
        if (slot.threadId.load(std::memory_order_acquire) == id)
            return &slot;
    }
    if (!claim)
        return nullptr;
    for (HoldSlot& slot : holdSlots) {
        // Reset on each turn, because a failed exchange overwrites it with the id it found.
        DWORD expected = 0;
        if (slot.threadId.compare_exchange_strong(expected, id, std::memory_order_acq_rel))
            return &slot;
    }
    return nullptr;
}

int HoldSignal()
{
    // A function and not a constant, since SIGRTMIN is a run-time value in glibc.
    return SIGRTMIN + 4;
}

// Holds the calling thread while its hold count is above zero.
void Hold()
{
    // This runs inside a signal handler and may interrupt code that has yet to read errno, so the
    // value is put back at the end.
    int savedErrno = errno;
    HoldSlot* slot = FindHoldSlot(static_cast<DWORD>(::syscall(SYS_gettid)), false);
    if (slot) {
        // Polls once a millisecond. nanosleep may be called from a signal handler, where waiting
        // on a mutex or condition variable may not.
        timespec pause{0, 1000000};
        while (slot->count.load(std::memory_order_acquire) > 0)
            ::nanosleep(&pause, nullptr);
    }
    errno = savedErrno;
}

// A thread holding a platform lock is held only once it lets the lock go.
void HoldHandler(int)
{
    if (!vela_sync::KeepStopWhileLocked(&Hold))
        Hold();
}

void InstallHoldHandler()
{
    // Reached both from static initialization and from SuspendThread; the flag makes the order of
    // the two irrelevant.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = HoldHandler;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets many interrupted system calls carry on after the hold and not fail with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(HoldSignal(), &action, nullptr);
    });
}

// Installed before main, so that a crash handler never has to install it.
const bool holdHandlerInstalled = (InstallHoldHandler(), true);

void ReleaseHold(DWORD id)
{
    if (HoldSlot* slot = FindHoldSlot(id, false)) {
        // Drops all nested holds at once. The count goes to zero before the slot is freed: a new
        // claimer that inherited a leftover count would take its thread for already held and send
        // no signal.
        slot->count.store(0, std::memory_order_release);
        slot->threadId.store(0, std::memory_order_release);
    }
}

// ---- Tool-help snapshots ------------------------------------------------------------------------

class SnapshotObject : public KernelObject {
public:
    std::vector<DWORD> threads;
    std::mutex lock;
    std::size_t next = 0;  // guarded by lock
};

bool FillEntry(SnapshotObject& snapshot, LPTHREADENTRY32 entry, bool first)
{
    // The caller must set dwSize before the call; a smaller structure is refused before anything
    // is written to it.
    if (!entry || entry->dwSize < sizeof(THREADENTRY32)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::lock_guard guard(snapshot.lock);
    if (first)
        snapshot.next = 0;
    // With ids 10 and 12, the first call gives 10, the next 12, and the one after ends with
    // ERROR_NO_MORE_FILES. The position stays at the end until a call with first set.
    if (snapshot.next >= snapshot.threads.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    DWORD id = snapshot.threads[snapshot.next++];
    entry->cntUsage = 0;
    entry->th32ThreadID = id;
    entry->th32OwnerProcessID = static_cast<DWORD>(::getpid());
    entry->tpBasePri = 8;
    entry->tpDeltaPri = 0;
    entry->dwFlags = 0;
    // Threads without a ThreadObject keep the delta of 0 set above.
    if (auto thread = FindThread(id)) {
        std::lock_guard waitGuard(KernelWaitLock());
        entry->tpDeltaPri = thread->priority;
    }
    return true;
}

}  // namespace

HANDLE PlatformCreateThread(std::function<DWORD()> body, SIZE_T stackSize, DWORD creationFlags, LPDWORD threadId)
{
    if (!body) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    thread->body = std::move(body);
    thread->state = vela_sync::NewThreadState();
    // Marked before the thread exists and cleared by Finish, so it covers the whole life of the
    // thread.
    thread->state->counted = true;
    thread->startSuspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; their end is learnt from the ended flag that Finish sets.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        SIZE_T size = std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN);
        // Rounds up to a multiple of 64 KiB: 100000 bytes become 131072. A requested size of 0
        // skips this and leaves the system's default.
        size = (size + 0xFFFF) & ~static_cast<SIZE_T>(0xFFFF);
        pthread_attr_setstacksize(&attributes, size);
    }
    {
        // Settle must not find the program idle while the system has yet to run the new thread
        // (whoever waits for its id waits in a wait that counts as idle).
        std::lock_guard guard(KernelWaitLock());
        vela_sync::ThreadStartingLocked();
    }
    // pthread_create passes just a raw pointer, so a heap copy carries the reference across.
    // ThreadMain deletes it, or the failure branch below does.
    auto* start = new std::shared_ptr<ThreadObject>(thread);
    pthread_t native;
    int failed = pthread_create(&native, &attributes, ThreadMain, start);
    pthread_attr_destroy(&attributes);
    if (failed) {
        {
            std::lock_guard guard(KernelWaitLock());
            // Balances the ThreadStartingLocked call above, as no ThreadMain will run to do it.
            vela_sync::ThreadStartedLocked();
        }
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the system's and exists only once the thread runs: only a caller who asks for it
    // waits. Everything else given the handle waits in ThreadIdOf, or treats a thread not yet run
    // as one held before its body.
    if (threadId)
        *threadId = ThreadIdOf(*thread);
    HANDLE handle = RegisterKernelObject(thread);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return PlatformCreateThread([start, parameter] { return start(parameter); }, stackSize, creationFlags, threadId);
}

std::uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* parameter,
                              unsigned initFlag, unsigned* threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A local DWORD bridges the differing pointer types. It stays 0 when creation fails, and that
    // 0 is what the caller then receives.
    DWORD id = 0;
    HANDLE handle = PlatformCreateThread([start, parameter] { return static_cast<DWORD>(start(parameter)); }, stackSize,
                                         initFlag, threadId ? &id : nullptr);
    if (threadId)
        *threadId = id;
    return reinterpret_cast<std::uintptr_t>(handle);
}

void ExitThread(DWORD exitCode)
{
    // The exception must reach ThreadMain, so a catch (...) on the way has to rethrow it. A
    // foreign thread has no ThreadMain beneath it and leaves through pthread_exit.
    if (currentThread && !currentThread->foreign)
        throw ThreadExitSignal{exitCode};
    ::pthread_exit(nullptr);
}

void _endthreadex(unsigned exitCode)
{
    ExitThread(exitCode);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = LookupThread(thread);
    if (!object)
        return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(KernelWaitLock());
    *exitCode = object->ended ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return vela_sync::CurrentThreadId();
}

HANDLE GetCurrentThread()
{
    return kCurrentThreadPseudoHandle;
}

DWORD GetThreadId(HANDLE thread)
{
    auto object = LookupThread(thread);
    if (!object)
        return 0;
    // May block for a moment if the thread has been created but has not run yet.
    return ThreadIdOf(*object);
}

HANDLE OpenThread(DWORD, BOOL, DWORD threadId)
{
    auto thread = FindThread(threadId);
    if (!thread) {
        // For an id not in the table, signal 0 asks whether this process has such a thread. Id 0
        // is refused without asking.
        if (threadId == 0 || ::syscall(SYS_tgkill, ::getpid(), threadId, 0) != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        thread = std::make_shared<ThreadObject>();
        thread->foreign = true;
        thread->id = threadId;
        // Taking the thread's existing state lets a stop request made through this handle reach
        // the thread. A fresh state is the fallback when none is registered.
        thread->state = vela_sync::FindThreadState(threadId);
        if (!thread->state)
            thread->state = vela_sync::NewThreadState();
        Publish(thread, threadId);
    }
    return RegisterKernelObject(thread);
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    static constexpr int valid[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                    THREAD_PRIORITY_TIME_CRITICAL};
    auto object = LookupThread(thread);
    if (!object)
        return FALSE;
    if (std::find(std::begin(valid), std::end(valid), priority) == std::end(valid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(KernelWaitLock());
    // The priority is recorded for GetThreadPriority and for snapshots; no scheduling call is
    // made.
    object->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    auto object = LookupThread(thread);
    if (!object)
        return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard guard(KernelWaitLock());
    return object->priority;
}

DWORD SuspendThread(HANDLE thread)
{
    auto object = LookupThread(thread);
    if (!object)
        return static_cast<DWORD>(-1);
    std::unique_lock lock(KernelWaitLock());
    if (object->ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return static_cast<DWORD>(-1);
    }
    // The body has not begun, so no signal is needed: ThreadMain waits until this count is back at
    // 0. Suspending a CREATE_SUSPENDED thread returns 1 and leaves 2.
    if (object->startSuspendCount > 0 || (!object->foreign && object->id == 0))
        return object->startSuspendCount++;
    lock.unlock();
    if (object->id == vela_sync::CurrentThreadId()) {
        // Suspending oneself would never be resumed by this thread; Windows allows it, we refuse.
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<DWORD>(-1);
    }
    HoldSlot* slot = FindHoldSlot(object->id, true);
    if (!slot) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<DWORD>(-1);
    }
    int previous = slot->count.fetch_add(1, std::memory_order_acq_rel);
    // The first hold alone sends the signal; later ones just raise the count the thread is already
    // waiting on. The call does not wait for the target to reach its handler.
    if (previous == 0) {
        InstallHoldHandler();
        ::syscall(SYS_tgkill, ::getpid(), object->id, HoldSignal());
    }
    return static_cast<DWORD>(previous);
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = LookupThread(thread);
    if (!object)
        return static_cast<DWORD>(-1);
    DWORD id;
    {
        std::lock_guard guard(KernelWaitLock());
        if (object->startSuspendCount > 0) {
            // Returns the count before the decrement, and wakes ThreadMain when the last start
            // suspend is gone.
            DWORD previous = object->startSuspendCount--;
            if (object->startSuspendCount == 0)
                vela_sync::WakeAllLocked();
            return previous;
        }
        id = object->id;
    }
    // A thread not yet run holds no slot; id 0 would find a free one.
    if (id == 0)
        return 0;
    HoldSlot* slot = FindHoldSlot(id, false);
    if (!slot)
        return 0;
    int previous = slot->count.load(std::memory_order_acquire);
    // A failed exchange reloads previous, so the test is repeated and the count cannot fall below
    // zero. From 2, two calls return 2 and then 1, and the second frees the slot.
    while (previous > 0 && !slot->count.compare_exchange_weak(previous, previous - 1))
        ;
    if (previous == 1)
        slot->threadId.store(0, std::memory_order_release);
    return static_cast<DWORD>(std::max(previous, 0));
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode)
{
    auto object = LookupThread(thread);
    if (!object)
        return FALSE;
    DWORD id;
    {
        std::lock_guard guard(KernelWaitLock());
        id = object->id;
    }
    // ExitThread does not return, so a thread ending itself goes no further here.
    if (id == vela_sync::CurrentThreadId())
        ExitThread(exitCode);
    {
        std::lock_guard guard(KernelWaitLock());
        if (object->ended)
            return TRUE;
        // The first request fixes the exit code: asking with 3 and then with 4 leaves 3.
        if (!object->terminateRequested) {
            object->terminateRequested = true;
            object->terminateCode = exitCode;
        }
        // Stopping is cooperative. stopRequested is for bodies that poll
        // PlatformThreadStopRequested, interruptWaits for those blocked in a platform wait, which
        // the wake-up makes look again.
        object->state->stopRequested.store(true, std::memory_order_relaxed);
        object->state->interruptWaits.store(true, std::memory_order_relaxed);
        vela_sync::WakeAllLocked();
        // Read again under the lock, since the thread may have started and received its id after
        // the first look.
        id = object->id;
    }
    // A thread not yet run (id 0) holds no slot, and once it runs it sees the request first.
    if (id != 0)
        ReleaseHold(id);
    // A foreign thread does not pass through Finish, so waiting for ended would just use up the
    // time limit.
    if (object->foreign) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::unique_lock lock(KernelWaitLock());
    auto end = vela_sync::WaitLocked(lock, terminateBoundMs.load(), [&] { return object->ended; }, false);
    if (end != vela_sync::WaitEnd::Ready) {
        // The thread lives on, so its later waits must work normally again. The stop request and
        // the terminate code stay set for when it does end.
        object->state->interruptWaits.store(false, std::memory_order_relaxed);
        id = object->id;
        lock.unlock();
        std::fprintf(stderr, "TerminateThread: thread %u did not stop within %u ms and keeps running\n",
                     static_cast<unsigned>(id), static_cast<unsigned>(terminateBoundMs.load()));
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

void PlatformSetTerminateBound(DWORD milliseconds)
{
    terminateBoundMs.store(milliseconds);
}

bool PlatformThreadStopRequested()
{
    // A body that computes for long without waiting should poll this, or TerminateThread will time
    // out on it.
    return vela_sync::CurrentThreadState().stopRequested.load(std::memory_order_relaxed);
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPTHREAD)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    // Linux lists each thread of the process here as a directory named after its id. The process
    // id argument is ignored, so the snapshot covers this process.
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    while (dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(entry->d_name, &end, 10);
        // Accepts names that are digits from start to end, which drops "." and "..".
        if (end != entry->d_name && *end == '\0' && id > 0 && id <= 0xFFFFFFFFul)
            snapshot->threads.push_back(static_cast<DWORD>(id));
    }
    ::closedir(tasks);
    std::sort(snapshot->threads.begin(), snapshot->threads.end());
    return RegisterKernelObject(snapshot);
}

BOOL Thread32First(HANDLE snapshot, LPTHREADENTRY32 entry)
{
    auto object = LookupKernelObjectAs<SnapshotObject>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return FillEntry(*object, entry, true) ? TRUE : FALSE;
}

BOOL Thread32Next(HANDLE snapshot, LPTHREADENTRY32 entry)
{
    auto object = LookupKernelObjectAs<SnapshotObject>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return FillEntry(*object, entry, false) ? TRUE : FALSE;
}

int PlatformSuspendOtherThreads()
{
    (void)holdHandlerInstalled;
    const DWORD self = static_cast<DWORD>(::syscall(SYS_gettid));
    const pid_t pid = ::getpid();
    // Uses raw system calls and a stack buffer, not opendir, which allocates: a thread already
    // held by this loop might own the allocator's lock.
    int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, "/proc/self/task", O_RDONLY | O_DIRECTORY));
    if (fd < 0)
        return 0;
    int held = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        long bytes = ::syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
        if (bytes <= 0)
            break;
        for (long offset = 0; offset < bytes;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short length;
            __builtin_memcpy(&length, buffer + offset + 16, sizeof(length));
            // The name follows 8 + 8 + 2 + 1 = 19 bytes of header. The record length at offset 16
            // is copied out bytewise to avoid an unaligned or wrongly typed read.
            const char* name = buffer + offset + 19;
            DWORD id = 0;
            bool number = *name != 0;
            for (const char* p = name; *p && number; ++p) {
                number = *p >= '0' && *p <= '9';
                id = id * 10 + static_cast<DWORD>(*p - '0');
            }
            if (number && id != self) {
                HoldSlot* slot = FindHoldSlot(id, true);
                // A thread already held by SuspendThread gets a higher count but no second signal,
                // and is not part of the returned number.
                if (slot && slot->count.fetch_add(1, std::memory_order_acq_rel) == 0) {
                    ::syscall(SYS_tgkill, pid, id, HoldSignal());
                    ++held;
                }
            }
            // A zero length would keep the loop on the same record for good, so it jumps to the
            // end of the buffer.
            offset += length > 0 ? length : bytes;
        }
    }
    ::syscall(SYS_close, fd);
    return held;
}

void PlatformResumeOtherThreads()
{
    // Clears the whole table, so holds placed by SuspendThread end here as well. Counts go first,
    // for the reason given in ReleaseHold's order of stores.
    for (HoldSlot& slot : holdSlots) {
        slot.count.store(0, std::memory_order_release);
        slot.threadId.store(0, std::memory_order_release);
    }
}

void GiveWayToTheStart()
{
    // On Linux a nice value belongs to the single thread. It rises by 10 up to the limit of 19: 0
    // becomes 10, and 12 becomes 19.
    const auto self = static_cast<id_t>(::gettid());
    ::setpriority(PRIO_PROCESS, self, std::min(::getpriority(PRIO_PROCESS, self) + 10, 19));
}
