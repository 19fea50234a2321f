#pragma once
// Critical sections, events, mutexes, semaphores, waits and interlocked operations.
//
// Event, mutex and semaphore handles are kernel objects: CloseHandle (win/Files.h) closes them,
// as it closes files, threads and processes. Every wait measures its time-out on the platform
// clock (win/Time.h), so a test running the virtual clock decides when a time-out comes.
//
// A thread that has been asked to stop (TerminateThread, see win/Threads.h) leaves a wait early:
// a wait with a time-out returns WAIT_TIMEOUT, an INFINITE wait returns WAIT_FAILED with
// ERROR_OPERATION_ABORTED, so that the thread can run to its end.

#include "win/Types.h"

#include <atomic>
#include <cstdint>

// Defined with the file functions (win/Files.h); accepted and ignored here.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;

// Recursive like Windows: the owning thread may enter again and leaves as often as it entered.
// A plain struct so it can sit by value inside records; the lock itself lives in the storage.
struct CRITICAL_SECTION {
    alignas(8) unsigned char lockStorage[40];
    DWORD owningThread;    // 0 when free; read without the lock only atomically
    LONG recursionCount;   // touched by the owner only
    DWORD spinCount;
    DWORD initialised;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// Leaving a section the calling thread does not hold is ignored instead of corrupting the lock.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Names are process-wide and shared by events, mutexes and semaphores. Opening an existing name
// gives a new handle to the same object and sets ERROR_ALREADY_EXISTS; a name held by an object
// of another kind fails with ERROR_INVALID_HANDLE.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateEventW(attributes, manualReset, initialState, name);
}
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCWSTR name)
{
    return OpenEventW(access, inherit, name);
}
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (all for manual reset, one for auto reset) and
// leaves the event non-signalled.
BOOL PulseEvent(HANDLE event);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name)
{
    return CreateMutexW(attributes, initialOwner, name);
}
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCWSTR name)
{
    return OpenMutexW(access, inherit, name);
}
// Fails with ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    return CreateSemaphoreW(attributes, initialCount, maximumCount, name);
}
HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
inline HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCWSTR name)
{
    return OpenSemaphoreW(access, inherit, name);
}
// Fails with ERROR_TOO_MANY_POSTS when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Waits on events, mutexes, semaphores, threads and processes. A mutex whose owner thread ended
// without releasing it is given to the next waiter with WAIT_ABANDONED_0 + index.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL alertable);
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable);

// Message waits. The window system owns the message queues; it plugs in here with
// SetMessageQueueProbe (does the calling thread's queue hold input of the wake mask?) and calls
// WakeThreadForMessage after it has put a message in a thread's queue. Without a probe a thread
// has no input, and only the objects, the time-out or a wake end the wait.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_RAWINPUT = 0x0400;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

using MessageQueueProbe = bool (*)(DWORD wakeMask);
void SetMessageQueueProbe(MessageQueueProbe probe);
// Ends the message wait of that thread (or, when it is not waiting, the next one it starts before
// it looks at its queue). Unknown thread ids are ignored.
void WakeThreadForMessage(DWORD threadId);

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// Interlocked operations return the new value (Increment, Decrement) or the old value (Exchange,
// CompareExchange, ExchangeAdd), as on Windows; all are sequentially consistent.
namespace vela_interlocked {
template <class T>
std::atomic_ref<T> Ref(volatile T* target)
{
    return std::atomic_ref<T>(const_cast<T&>(*target));
}
}  // namespace vela_interlocked

inline LONG InterlockedIncrement(volatile LONG* target)
{
    return vela_interlocked::Ref(target).fetch_add(1) + 1;
}
inline LONG InterlockedDecrement(volatile LONG* target)
{
    return vela_interlocked::Ref(target).fetch_sub(1) - 1;
}
inline LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return vela_interlocked::Ref(target).exchange(value);
}
inline LONG InterlockedExchangeAdd(volatile LONG* target, LONG value)
{
    return vela_interlocked::Ref(target).fetch_add(value);
}
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand)
{
    vela_interlocked::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}
inline LONGLONG InterlockedIncrement64(volatile LONGLONG* target)
{
    return vela_interlocked::Ref(target).fetch_add(1) + 1;
}
inline LONGLONG InterlockedDecrement64(volatile LONGLONG* target)
{
    return vela_interlocked::Ref(target).fetch_sub(1) - 1;
}
inline LONGLONG InterlockedExchange64(volatile LONGLONG* target, LONGLONG value)
{
    return vela_interlocked::Ref(target).exchange(value);
}
inline LONGLONG InterlockedExchangeAdd64(volatile LONGLONG* target, LONGLONG value)
{
    return vela_interlocked::Ref(target).fetch_add(value);
}
inline LONGLONG InterlockedCompareExchange64(volatile LONGLONG* target, LONGLONG exchange, LONGLONG comparand)
{
    vela_interlocked::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value)
{
    return vela_interlocked::Ref(target).exchange(value);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand)
{
    vela_interlocked::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}
