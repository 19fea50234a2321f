#pragma once
// Threads. Thread handles are kernel objects (closed by CloseHandle of win/Files.h) and are
// signalled when the thread ends. Thread ids are the system's thread ids, as listed under
// /proc/self/task.
//
// TerminateThread cannot kill a thread safely here (the thread may hold locks or be inside the
// allocator). It asks the thread to stop instead: from then on Sleep returns at once and every
// platform wait of that thread ends early (see win/Sync.h), and PlatformThreadStopRequested()
// tells a loop to leave. TerminateThread then waits for the thread, on the platform clock, up to
// the bound set by PlatformSetTerminateBound (5000 ms by default). A thread that ends in time
// reports the exit code given to TerminateThread. One that does not stays running: the call fails
// with ERROR_TIMEOUT, the handle stays unsignalled and the thread may still stop later.

#include "win/Types.h"

#include <cstdint>
#include <functional>

// Defined with the file functions (win/Files.h); accepted and ignored here.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr DWORD THREAD_TERMINATE = 0x0001;
constexpr DWORD THREAD_SUSPEND_RESUME = 0x0002;
constexpr DWORD THREAD_GET_CONTEXT = 0x0008;
constexpr DWORD THREAD_SET_INFORMATION = 0x0020;
constexpr DWORD THREAD_QUERY_INFORMATION = 0x0040;
constexpr DWORD THREAD_ALL_ACCESS = 0x001FFFFF;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* parameter,
                              unsigned initFlag, unsigned* threadId);
// The same with any callable, for the platform's own wrappers (AfxBeginThread).
HANDLE PlatformCreateThread(std::function<DWORD()> body, SIZE_T stackSize, DWORD creationFlags, LPDWORD threadId);

// Ends the calling thread, unwinding its stack (destructors run, unlike on Windows).
[[noreturn]] void ExitThread(DWORD exitCode);
[[noreturn]] void _endthreadex(unsigned exitCode);

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread"; it needs no CloseHandle.
HANDLE GetCurrentThread();
DWORD GetThreadId(HANDLE thread);
HANDLE OpenThread(DWORD access, BOOL inherit, DWORD threadId);

// Priorities are recorded and read back; they do not change scheduling here.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Suspend counts as on Windows; the previous count is returned, (DWORD)-1 on failure. A running
// thread is held at once by a signal and spins in its handler until resumed (meant for freezing
// threads around a crash dump; it may stop a thread inside any lock).
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// Async-signal-safe: holds every other thread of the process, as a crash handler does before it
// writes a dump, and returns how many it held. Safe inside a fatal-signal handler, where the
// handle-based calls above (which allocate) are not.
int PlatformSuspendOtherThreads();
void PlatformResumeOtherThreads();

BOOL TerminateThread(HANDLE thread, DWORD exitCode);
void PlatformSetTerminateBound(DWORD milliseconds);

// The calling thread's stop token: true once TerminateThread has asked it to stop.
bool PlatformThreadStopRequested();

// The calling thread gives way to the start's own thread: on a few cores, work begun ahead of its
// need took turns with the start's serial steps, which are what the operator waits for. Whatever
// that thread waits for still gets the cores, since it then runs nothing. Threads this one starts
// inherit the lower priority.
void GiveWayToTheStart();

// Thread snapshot of the tool-help library: the threads of this process only.
constexpr DWORD TH32CS_SNAPHEAPLIST = 0x00000001;
constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
constexpr DWORD TH32CS_SNAPTHREAD = 0x00000004;
constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;

struct THREADENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ThreadID;
    DWORD th32OwnerProcessID;
    LONG tpBasePri;
    LONG tpDeltaPri;
    DWORD dwFlags;
};
using LPTHREADENTRY32 = THREADENTRY32*;
using PTHREADENTRY32 = THREADENTRY32*;

// Only TH32CS_SNAPTHREAD is supported; the process id is ignored, as on Windows for thread
// snapshots. Fails with INVALID_HANDLE_VALUE.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Thread32First(HANDLE snapshot, LPTHREADENTRY32 entry);
BOOL Thread32Next(HANDLE snapshot, LPTHREADENTRY32 entry);
