/*
 * Implements Win32 critical sections, events, mutexes, semaphores and the wait calls. Critical
 * sections stand apart: they wrap a recursive pthread mutex stored inside the caller's structure.
 * The other three are kernel objects reached through handles, and their signal state is guarded by
 * the one KernelWaitLock(). The wait calls end in WaitCore, which tests and takes signals under
 * that lock, while SetEvent, PulseEvent and the release calls change state under it and then wake
 * waiters to test again. Named objects share one table of weak references, so a second create or
 * open yields a handle to the same live object.
 */
#include "win/Sync.h"

#include "KernelObject.h"
#include "SyncWait.h"
#include "win/LastError.h"
#include "win/Utf.h"

#include <pthread.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Last error set by ReleaseSemaphore when a release would take the count past its maximum.
constexpr DWORD kErrorTooManyPosts = 298;

// ---- Critical sections -------------------------------------------------------------------------

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::lockStorage));
// MutexOf reinterprets lockStorage as the pthread mutex itself, so the storage must be large
// enough and also sit on an 8-byte boundary.
static_assert(alignof(pthread_mutex_t) <= 8);

pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section)
{
    return reinterpret_cast<pthread_mutex_t*>(section->lockStorage);
}

// ---- Named objects -----------------------------------------------------------------------------

class NamedObject : public KernelObject {
public:
    std::wstring name;  // set once before the object is published

    bool Close() override;
    bool IsWaitable() const override { return true; }
};

// Maps names to weak references, so an entry does not keep its object alive. Events, mutexes and
// semaphores share this one name space.
struct NameTable {
    std::mutex lock;
    // Guarded by lock. Entries of closed objects are removed by Close.
    std::unordered_map<std::wstring, std::weak_ptr<NamedObject>> objects;
};

NameTable& Names()
{
    // Allocated once and never freed, so the table is still usable if an object is closed while
    // static destructors run at exit.
    static auto* table = new NameTable();
    return *table;
}

// Removes the object's name from the table. An unnamed object has no entry to remove.
bool NamedObject::Close()
{
    if (!name.empty()) {
        NameTable& table = Names();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(name);
        if (it != table.objects.end()) {
            auto live = it->second.lock();
            // The name may by now belong to a newer object, whose entry must stay. Only an expired
            // entry or one that points to this object is erased.
            if (!live || live.get() == this)
                table.objects.erase(it);
        }
    }
    return true;
}

// Returns a handle to the live object of that name, or calls make and publishes the result. The
// table lock is held from the lookup to the insert, so two threads creating the same name cannot
// end up with two objects. make runs only for a new object: if the name exists, the caller's
// initial state, initial owner or counts are ignored, and ERROR_ALREADY_EXISTS is how the caller
// can tell.
template <class T, class Make>
HANDLE CreateNamed(LPCWSTR name, Make make)
{
    // A null or empty name means an unnamed object, which skips the table altogether.
    if (!name || !*name) {
        HANDLE handle = RegisterKernelObject(make());
        // Set after registration, so that nothing done there can replace the value the caller
        // reads.
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    NameTable& table = Names();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(name);
    if (it != table.objects.end()) {
        if (auto live = it->second.lock()) {
            // A name held by another kind of object, such as an event when a mutex is asked for,
            // is an error and not a reason to create a second object.
            auto typed = std::dynamic_pointer_cast<T>(live);
            if (!typed) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE handle = RegisterKernelObject(typed);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    std::shared_ptr<T> object = make();
    // The name must be set before the object enters the table, since Close reads it without a
    // lock. The assignment below also replaces an expired entry left under the same name.
    object->name = name;
    table.objects[name] = object;
    HANDLE handle = RegisterKernelObject(object);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// Finds an existing object and never creates one. An unknown name and an entry whose object is
// gone both give ERROR_FILE_NOT_FOUND, while a name used by another kind of object gives
// ERROR_INVALID_HANDLE.
template <class T>
HANDLE OpenNamed(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NameTable& table = Names();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(name);
    std::shared_ptr<NamedObject> live = it == table.objects.end() ? nullptr : it->second.lock();
    if (!live) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(live);
    if (!typed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return RegisterKernelObject(typed);
}

// Reads the bytes as UTF-8. Null becomes an empty string, so the callers test the original pointer
// again to pass null on as null.
std::wstring NameFromAnsi(LPCSTR name)
{
    return name ? Utf8ToWide(name) : std::wstring();
}

// ---- Events, mutexes, semaphores ---------------------------------------------------------------

class EventObject : public NamedObject {
public:
    EventObject(bool manual, bool initial) : manualReset(manual), signalled(initial) {}

    bool IsSignalled() const override { return signalled; }
    void OnWaitSatisfied() override
    {
        // Auto reset: the first waiter to take the signal clears it, so one SetEvent lets one
        // waiter through. A manual reset event stays set until ResetEvent or PulseEvent.
        if (!manualReset)
            signalled = false;
    }

    const bool manualReset;
    // All below guarded by KernelWaitLock().
    bool signalled;
    std::uint64_t pulseSerial = 0;  // raised by each PulseEvent that found waiters
    int waiters = 0;                // threads waiting on this event now
    int pulseTokens = 0;            // auto reset: waiters a pulse may still release
};

class MutexObject;

// Raw pointers to the existing mutexes, so that AbandonMutexesLocked can find those a thread still
// holds. The constructor and destructor keep the set exact, and the destructor has to wait for the
// lock, so a pointer stays valid while the set is being walked.
struct MutexSet {
    std::mutex lock;
    std::unordered_set<MutexObject*> live;  // guarded by lock; lock order: KernelWaitLock(), then this
};

MutexSet& Mutexes()
{
    static auto* set = new MutexSet();
    return *set;
}

class MutexObject : public NamedObject {
public:
    MutexObject()
    {
        std::lock_guard guard(Mutexes().lock);
        Mutexes().live.insert(this);
    }
    ~MutexObject() override
    {
        std::lock_guard guard(Mutexes().lock);
        Mutexes().live.erase(this);
    }

    // The answer depends on the calling thread: the owner sees its own mutex as signalled and can
    // take it again without blocking. It must therefore be asked on the thread that is waiting.
    bool IsSignalled() const override { return owner == 0 || owner == vela_sync::CurrentThreadId(); }
    void OnWaitSatisfied() override
    {
        owner = vela_sync::CurrentThreadId();
        ++recursion;
    }

    // All below guarded by KernelWaitLock().
    DWORD owner = 0;
    DWORD recursion = 0;
    bool abandoned = false;  // the last owner ended holding it; told to the next waiter
};

// Keeps count between 0 and maximum: a wait takes one only when count is above 0, and
// ReleaseSemaphore refuses to exceed the maximum.
class SemaphoreObject : public NamedObject {
public:
    SemaphoreObject(LONG initial, LONG maximum) : count(initial), maximum(maximum) {}

    bool IsSignalled() const override { return count > 0; }
    void OnWaitSatisfied() override { --count; }

    LONG count;  // guarded by KernelWaitLock()
    const LONG maximum;
};

// Typed handle lookup that sets ERROR_INVALID_HANDLE on failure, so callers only need to return
// FALSE. The returned reference keeps the object alive for the rest of the call.
template <class T>
std::shared_ptr<T> Lookup(HANDLE handle)
{
    auto object = LookupKernelObjectAs<T>(handle);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// ---- Waits -------------------------------------------------------------------------------------

MessageQueueProbe messageProbe = nullptr;  // set once by the window system at start-up
std::mutex probeLock;

// Copies the pointer under the lock, so the probe itself runs with probeLock released.
MessageQueueProbe CurrentProbe()
{
    std::lock_guard guard(probeLock);
    return messageProbe;
}

// One object of a wait. The shared pointer keeps it alive even if its handle is closed meanwhile;
// event and mutex point to the same object and are null for other kinds. pulseSeen is the event's
// pulse serial when the wait began.
struct WaitEntry {
    std::shared_ptr<KernelObject> object;
    EventObject* event = nullptr;
    MutexObject* mutex = nullptr;
    std::uint64_t pulseSeen = 0;
};

// Under KernelWaitLock(): whether the entry counts as signalled for this waiter.
bool Signalled(const WaitEntry& entry)
{
    if (entry.object->IsSignalled())
        return true;
    // An unset event can still release this waiter through a pulse made after its wait began. With
    // pulseSeen 7, a pulse that raises the serial to 8 counts. A manual reset pulse frees each
    // such waiter, an auto reset one only while a token is left.
    const EventObject* event = entry.event;
    return event && event->pulseSerial != entry.pulseSeen && (event->manualReset || event->pulseTokens > 0);
}

// Under KernelWaitLock(): takes the signal; true when it was an abandoned mutex.
bool Consume(WaitEntry& entry)
{
    // Call only after Signalled returned true under the same hold of the lock; otherwise the code
    // below could take a token that is not there.
    if (entry.object->IsSignalled()) {
        entry.object->OnWaitSatisfied();
        if (entry.mutex && entry.mutex->abandoned) {
            entry.mutex->abandoned = false;
            return true;
        }
        return false;
    }
    if (entry.event && !entry.event->manualReset)
        --entry.event->pulseTokens;
    entry.pulseSeen = entry.event ? entry.event->pulseSerial : 0;
    return false;
}

// Common body of the wait calls. It validates the handles, records the pulse serials, then lets
// WaitLocked run the ready test until it succeeds, time runs out or the wait is stopped. Handles
// are checked before any shared state changes, so the early returns have nothing to undo.
DWORD WaitCore(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool forMessages, DWORD wakeMask)
{
    // Zero handles are allowed only when waiting for messages, where the call becomes a plain wait
    // for input.
    if (count > MAXIMUM_WAIT_OBJECTS || (count == 0 && !forMessages) || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<WaitEntry> entries(count);
    for (DWORD i = 0; i < count; ++i) {
        entries[i].object = LookupKernelObject(handles[i]);
        if (!entries[i].object || !entries[i].object->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        entries[i].event = dynamic_cast<EventObject*>(entries[i].object.get());
        entries[i].mutex = dynamic_cast<MutexObject*>(entries[i].object.get());
        if (waitAll) {
            for (DWORD j = 0; j < i; ++j) {
                // Compares objects, not handles, so two handles to one object are refused too.
                // Otherwise a semaphore with count 1 listed twice would pass the test for both
                // entries and be taken down to -1.
                if (entries[j].object == entries[i].object) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }

    vela_sync::ThreadState& self = vela_sync::CurrentThreadState();
    bool inputWaiting = false;
    if (forMessages) {
        {
            std::lock_guard guard(KernelWaitLock());
            self.messageWake = false;
        }
        // Asked after clearing the wake flag: a message posted after this look sets the flag again.
        MessageQueueProbe probe = CurrentProbe();
        // KernelWaitLock() is not held here, so whatever locks the probe takes are not nested
        // inside it.
        inputWaiting = probe && probe(wakeMask);
    }

    std::vector<const KernelObject*> objects(count);
    for (DWORD i = 0; i < count; ++i)
        objects[i] = entries[i].object.get();
    std::unique_lock lock(KernelWaitLock());
    for (WaitEntry& entry : entries) {
        if (entry.event) {
            // Taken under the lock before waiting, so earlier pulses are ignored and a later one
            // is noticed even if the event is unset again by the time this thread runs.
            entry.pulseSeen = entry.event->pulseSerial;
            ++entry.event->waiters;
        }
    }
    // Publishes the objects of this wait in the thread's state. The pointers refer to local
    // vectors, so they are cleared again below before the function returns.
    self.waitObjects = objects.data();
    self.waitObjectCount = objects.size();
    DWORD result = WAIT_FAILED;
    // Not a pure test: when it returns true it has already taken the signals and set result.
    // Testing and taking happen under one hold of the lock, so no other thread can take a signal
    // in between.
    auto ready = [&] {
        bool input = forMessages && (inputWaiting || self.messageWake);
        if (!waitAll) {
            // The lowest signalled index wins, and objects come before input. With three handles,
            // a signal on the second gives WAIT_OBJECT_0 + 1, an abandoned mutex there gives
            // WAIT_ABANDONED_0 + 1, and input alone gives WAIT_OBJECT_0 + 3.
            for (DWORD i = 0; i < count; ++i) {
                if (Signalled(entries[i])) {
                    result = (Consume(entries[i]) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    return true;
                }
            }
            if (input) {
                result = WAIT_OBJECT_0 + count;
                return true;
            }
            return false;
        }
        // Nothing is taken until the whole set is ready, so a thread waiting for two mutexes does
        // not hold one while it waits for the other.
        if (!std::all_of(entries.begin(), entries.end(), Signalled))
            return false;
        // With wait-all, input is required in addition to the objects and does not replace them.
        if (forMessages && !input)
            return false;
        result = WAIT_OBJECT_0;
        bool abandonedSeen = false;
        for (DWORD i = 0; i < count; ++i) {
            // Consume comes first in the condition so that it runs for each entry, even after an
            // abandoned mutex was found. The result reports the first abandoned index.
            if (Consume(entries[i]) && !abandonedSeen) {
                abandonedSeen = true;
                result = WAIT_ABANDONED_0 + i;
            }
        }
        return true;
    };
    vela_sync::WaitEnd end = vela_sync::WaitLocked(lock, milliseconds, ready);
    self.waitObjects = nullptr;
    self.waitObjectCount = 0;
    for (WaitEntry& entry : entries) {
        // While other waiters remain, an unused token is kept, since one of them may have been
        // woken for it but not yet run. The last one to leave discards it.
        if (entry.event && --entry.event->waiters == 0)
            entry.event->pulseTokens = 0;
    }
    if (end == vela_sync::WaitEnd::Ready) {
        // A wait that took a signal may have made other waiters' state change (a mutex recursion
        // count, a semaphore); nobody else can proceed because of it, so no wake is needed.
        return result;
    }
    // A stopped wait reports failure only if it had no time limit; with a finite limit it looks
    // like a timeout.
    if (end == vela_sync::WaitEnd::Stopped && milliseconds == INFINITE) {
        lock.unlock();
        SetLastError(ERROR_OPERATION_ABORTED);
        return WAIT_FAILED;
    }
    return WAIT_TIMEOUT;
}

}  // namespace

namespace vela_sync {

// Frees the mutexes still owned by the given thread, however often it had taken them, and marks
// them so that the next waiter gets WAIT_ABANDONED_0. The caller must hold KernelWaitLock(), which
// guards these fields and comes first in the lock order.
void AbandonMutexesLocked(DWORD threadId)
{
    std::lock_guard guard(Mutexes().lock);
    for (MutexObject* mutex : Mutexes().live) {
        if (mutex->owner == threadId) {
            mutex->owner = 0;
            mutex->recursion = 0;
            mutex->abandoned = true;
        }
    }
}

}  // namespace vela_sync

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    InitializeCriticalSectionAndSpinCount(section, 0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    if (!section)
        return FALSE;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so the owning thread can enter again without deadlocking on itself.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int failed = pthread_mutex_init(MutexOf(section), &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->owningThread = 0;
    section->recursionCount = 0;
    section->spinCount = spinCount;
    // A failed initialisation leaves this 0, which makes DeleteCriticalSection skip a mutex that
    // was never set up.
    section->initialised = failed ? 0 : 1;
    return failed ? FALSE : TRUE;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    DWORD previous = section->spinCount;
    section->spinCount = spinCount;
    return previous;
}

// LeaveCriticalSection reads the owner before it knows whether it holds the mutex, so access has
// to be atomic. Relaxed order is enough: a thread's own id is stored only by that thread, so it
// cannot mistake another's value for its own.
static std::atomic_ref<DWORD> OwnerOf(LPCRITICAL_SECTION section)
{
    return std::atomic_ref<DWORD>(section->owningThread);
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_lock(MutexOf(section));
    OwnerOf(section).store(vela_sync::CurrentThreadId(), std::memory_order_relaxed);
    // Changed only while the mutex is held, so it needs no atomic access.
    ++section->recursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (pthread_mutex_trylock(MutexOf(section)) != 0)
        return FALSE;
    OwnerOf(section).store(vela_sync::CurrentThreadId(), std::memory_order_relaxed);
    ++section->recursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // Leaving a section the thread does not hold would corrupt it: ignore such a call.
    if (OwnerOf(section).load(std::memory_order_relaxed) != vela_sync::CurrentThreadId())
        return;
    // The owner must be cleared before the unlock, or the store could overwrite the id of the next
    // thread to enter. After two enters the count is 2: the first leave makes it 1 and keeps the
    // owner, the second makes it 0 and clears it. Each leave unlocks once, matching one lock.
    if (--section->recursionCount == 0)
        OwnerOf(section).store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(MutexOf(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section || !section->initialised)
        return;
    section->initialised = 0;
    pthread_mutex_destroy(MutexOf(section));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateNamed<EventObject>(name, [&] { return std::make_shared<EventObject>(manualReset, initialState); });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    std::wstring wide = NameFromAnsi(name);
    return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    return OpenNamed<EventObject>(name);
}

BOOL SetEvent(HANDLE event)
{
    auto object = Lookup<EventObject>(event);
    if (!object)
        return FALSE;
    std::lock_guard guard(KernelWaitLock());
    object->signalled = true;
    // Woken threads test again under the lock. With auto reset, the first to do so clears the
    // signal and the others go on waiting.
    vela_sync::WakeWaitersOfLocked(object.get());
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = Lookup<EventObject>(event);
    if (!object)
        return FALSE;
    std::lock_guard guard(KernelWaitLock());
    object->signalled = false;
    return TRUE;
}

// Releases present waiters without leaving the event set. Since signalled is false again at once,
// waiters learn of the pulse from the raised serial; with no waiters the pulse has no lasting
// effect.
BOOL PulseEvent(HANDLE event)
{
    auto object = Lookup<EventObject>(event);
    if (!object)
        return FALSE;
    std::lock_guard guard(KernelWaitLock());
    object->signalled = false;
    if (object->waiters > 0) {
        ++object->pulseSerial;
        object->pulseTokens = object->manualReset ? object->waiters : 1;
        vela_sync::WakeWaitersOfLocked(object.get());
    }
    return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return CreateNamed<MutexObject>(name, [&] {
        auto mutex = std::make_shared<MutexObject>();
        if (initialOwner) {
            // KernelWaitLock() is not needed here, because the mutex has no handle or table entry
            // yet and no other thread can take it.
            mutex->owner = vela_sync::CurrentThreadId();
            mutex->recursion = 1;
        }
        return mutex;
    });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name)
{
    std::wstring wide = NameFromAnsi(name);
    return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    return OpenNamed<MutexObject>(name);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = Lookup<MutexObject>(mutex);
    if (!object)
        return FALSE;
    std::lock_guard guard(KernelWaitLock());
    if (object->owner != vela_sync::CurrentThreadId() || object->recursion == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Only the release that matches the first acquisition frees the mutex. After three waits by
    // the owner, two releases just lower the count and wake nobody.
    if (--object->recursion == 0) {
        object->owner = 0;
        vela_sync::WakeWaitersOfLocked(object.get());
    }
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed<SemaphoreObject>(
        name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    std::wstring wide = NameFromAnsi(name);
    return CreateSemaphoreW(attributes, initialCount, maximumCount, name ? wide.c_str() : nullptr);
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name)
{
    return OpenNamed<SemaphoreObject>(name);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto object = Lookup<SemaphoreObject>(semaphore);
    if (!object)
        return FALSE;
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(KernelWaitLock());
    // Written as a subtraction because count + releaseCount could overflow a LONG. With maximum 5
    // and count 3, releasing 2 succeeds, while releasing 3 fails and leaves both the count and
    // *previousCount untouched.
    if (releaseCount > object->maximum - object->count) {
        SetLastError(kErrorTooManyPosts);
        return FALSE;
    }
    if (previousCount)
        *previousCount = object->count;
    object->count += releaseCount;
    vela_sync::WakeWaitersOfLocked(object.get());
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitCore(1, &handle, false, milliseconds, false, 0);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return WaitCore(1, &handle, false, milliseconds, false, 0);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitCore(count, handles, waitAll != FALSE, milliseconds, false, 0);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    return WaitCore(count, handles, waitAll != FALSE, milliseconds, false, 0);
}

// Signals by the rules of the object's kind, so a mutex must be owned by the caller and a
// semaphore goes up by 1. If that fails, the wait is not started and the last error tells why.
// toWaitOn is checked only after the signal has been made.
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL)
{
    auto object = LookupKernelObject(toSignal);
    BOOL signalled = FALSE;
    // A handle that finds no object gives a null pointer, which fails each cast and ends in
    // ERROR_INVALID_HANDLE.
    if (dynamic_cast<EventObject*>(object.get()))
        signalled = SetEvent(toSignal);
    else if (dynamic_cast<MutexObject*>(object.get()))
        signalled = ReleaseMutex(toSignal);
    else if (dynamic_cast<SemaphoreObject*>(object.get()))
        signalled = ReleaseSemaphore(toSignal, 1, nullptr);
    else
        SetLastError(ERROR_INVALID_HANDLE);
    if (!signalled)
        return WAIT_FAILED;
    return WaitCore(1, &toWaitOn, false, milliseconds, false, 0);
}

void SetMessageQueueProbe(MessageQueueProbe probe)
{
    std::lock_guard guard(probeLock);
    messageProbe = probe;
}

// Call this after the message is in the queue. WaitCore clears messageWake and then asks the
// probe, so a wake sent before the message is visible could be cleared while the probe still finds
// nothing.
void WakeThreadForMessage(DWORD threadId)
{
    auto state = vela_sync::FindThreadState(threadId);
    if (!state)
        return;
    std::lock_guard guard(KernelWaitLock());
    state->messageWake = true;
    vela_sync::WakeThreadLocked(*state);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    return WaitCore(count, handles, waitAll != FALSE, milliseconds, true, wakeMask);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags)
{
    return WaitCore(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, true, wakeMask);
}
