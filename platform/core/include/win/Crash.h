#pragma once
// The unhandled-exception filter and the crash dump.
//
// SetUnhandledExceptionFilter catches the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT and calls the filter on the failing thread with an EXCEPTION_POINTERS record (Windows
// exception code, faulting address). The handler runs on an alternate signal stack, so a stack
// overflow reaches the filter too; threads get that stack when they call
// InstallCrashStackForThread (the platform's threads hold a ScopedCrashStack).
// Whatever the filter returns, the process then ends by the signal's default action, as the
// default handling would end it on Windows: a fault cannot be resumed from here, so
// EXCEPTION_CONTINUE_EXECUTION ends it as well. A fault inside the filter ends the process at once;
// a second thread that faults meanwhile waits for the first to end the process. A filter that has
// not returned after a time limit (30 s: it may wait on a lock the crash left held, or on a person
// reading a notice) is cut short: the process ends by the signal all the same. The limit uses
// SIGALRM, which the crash handler takes over.
//
// MiniDumpWriteDump writes, in place of a minidump, a text dump with async-signal-safe calls only:
// the signal and exception code, the faulting address, process and thread ids, a backtrace of the
// calling thread and the process's memory map (/proc/self/maps). No memory contents are written,
// whatever the dump type: the memory map and backtrace are what can be written safely here.

#include "win/LastError.h"
#include "win/Types.h"

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095u;
constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u;
constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
// abort() ends a Windows program through this status.
constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015u;

constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;
constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    // For access violations: [0] 0 read / 1 write / 8 execute (0 when unknown), [1] the address.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

// The registers a filter may want; the signal number says what arrived.
struct CONTEXT {
    DWORD64 Rip;
    DWORD64 Rsp;
    DWORD64 Rbp;
    int Signal;
    int SignalCode;
};
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS*);
using PTOP_LEVEL_EXCEPTION_FILTER = LPTOP_LEVEL_EXCEPTION_FILTER;

// Returns the previous filter; a null filter gives the signals back their default actions.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Platform only: how long the filter may run before the process ends anyway (tests shorten it).
void SetCrashFilterTimeLimit(unsigned seconds);

// Platform only: gives the calling thread an alternate signal stack for the crash handler.
void InstallCrashStackForThread();

// Platform only: an alternate signal stack for the life of one platform thread, given back when
// the thread ends so that short-lived threads leak nothing.
class ScopedCrashStack {
public:
    ScopedCrashStack();
    ~ScopedCrashStack();
    ScopedCrashStack(const ScopedCrashStack&) = delete;
    ScopedCrashStack& operator=(const ScopedCrashStack&) = delete;

private:
    void* memory = nullptr;
};

enum MINIDUMP_TYPE {
    MiniDumpNormal = 0x0,
    MiniDumpWithDataSegs = 0x1,
    MiniDumpWithFullMemory = 0x2,
    MiniDumpWithHandleData = 0x4,
    MiniDumpFilterMemory = 0x8,
    MiniDumpScanMemory = 0x10,
    MiniDumpWithUnloadedModules = 0x20,
    MiniDumpWithIndirectlyReferencedMemory = 0x40,
    MiniDumpFilterModulePaths = 0x80,
    MiniDumpWithProcessThreadData = 0x100,
    MiniDumpWithPrivateReadWriteMemory = 0x200,
    MiniDumpWithoutOptionalData = 0x400,
    MiniDumpWithFullMemoryInfo = 0x800,
    MiniDumpWithThreadInfo = 0x1000,
};

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId;
    PEXCEPTION_POINTERS ExceptionPointers;
    BOOL ClientPointers;
};
using PMINIDUMP_EXCEPTION_INFORMATION = MINIDUMP_EXCEPTION_INFORMATION*;
struct MINIDUMP_USER_STREAM_INFORMATION;
using PMINIDUMP_USER_STREAM_INFORMATION = MINIDUMP_USER_STREAM_INFORMATION*;
struct MINIDUMP_CALLBACK_INFORMATION;
using PMINIDUMP_CALLBACK_INFORMATION = MINIDUMP_CALLBACK_INFORMATION*;

// Writes the dump into a file handle of CreateFile, at its current position. The process must be
// this one (its pseudo handle or its id); user streams and callbacks are ignored.
BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION exceptionParam, PMINIDUMP_USER_STREAM_INFORMATION userStreamParam,
                       PMINIDUMP_CALLBACK_INFORMATION callbackParam);
using PFN_MiniDumpWriteDump = decltype(&MiniDumpWriteDump);
