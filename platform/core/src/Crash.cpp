/*
 * Turns fatal POSIX signals into Win32-style exception reports and writes a plain-text dump.
 * SetUnhandledExceptionFilter installs CrashHandler, which lets one thread through, starts a time
 * limit, fills the exception records and calls the filter; the process then dies by the original
 * signal. A filter can call MiniDumpWriteDump, which writes through the unbuffered DumpWriter.
 * Handlers are process-wide but alternate signal stacks belong to a thread, so each thread needs
 * its own to survive a stack overflow long enough to report it.
 */
#include "win/Crash.h"

#include "FilesInternal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAltStackSize = 256 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> currentFilter{nullptr};
// Thread id of the first thread to crash, 0 while there is none. It is never reset, because a
// crash always ends the process.
std::atomic<long> crashingThread{0};
// Kept for the alarm handler, which is called with SIGALRM and could not otherwise tell which
// signal to die by.
std::atomic<int> crashSignal{0};
// Long enough for the dump and for a person to read the crash notice; short enough that a
// filter stuck on a lock the crash left held (malloc's, on a damaged heap) ends anyway.
std::atomic<unsigned> filterTimeLimit{30};

long CurrentTid()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// The signal alone is too coarse for some Win32 codes, so si_code refines it: SIGFPE with
// FPE_INTDIV becomes an integer division by zero. SIGABRT takes the default.
DWORD ExceptionCodeOf(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return (code == ILL_PRVOPC || code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
        }
    default: return STATUS_FATAL_APP_EXIT;
    }
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Ends the process by the signal's own default action, so the parent sees how it died.
[[noreturn]] void DieBy(int signal)
{
    // The default action must be back before the signal is raised, or the handler would run again.
    // Unblocking matters because a signal is blocked inside its own handler, where raise would
    // only leave it pending. The _exit is a fallback in case raise returns.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void FilterTimedOut(int) { DieBy(crashSignal.load()); }

// The process ends with the crash's own signal once the time limit passes, whatever the filter
// is waiting for: any thread that takes the alarm ends it, the held ones included.
void ArmFilterTimeLimit(int signal)
{
    // Stored before the alarm is set, so the handler finds the right signal whenever it runs.
    crashSignal.store(signal);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = FilterTimedOut;
    // All other signals are held back while the alarm handler ends the process.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(SIGALRM, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    // The crashing thread may have SIGALRM blocked, in which case the alarm might never be
    // delivered.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    alarm(filterTimeLimit.load());
}

void CrashHandler(int signal, siginfo_t* info, void* rawContext)
{
    long self = CurrentTid();
    long expected = 0;
    // Only the first thread swaps 0 for its id. On failure, expected receives the id already
    // stored, which separates a second fault in the same thread from a crash in another one.
    if (!crashingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            DieBy(signal); // a fault inside the filter
        for (;;)
            pause();  // another thread is writing the dump; it, or its time limit, ends the process
    }
    ArmFilterTimeLimit(signal);
    auto* context = static_cast<ucontext_t*>(rawContext);
    EXCEPTION_RECORD record;
    std::memset(&record, 0, sizeof record);
    CONTEXT registers;
    std::memset(&registers, 0, sizeof registers);
    registers.Signal = signal;
    registers.SignalCode = info ? info->si_code : 0;
    if (context) {
        // REG_RIP and its neighbours are x86-64 register indexes, so this code is tied to that
        // processor.
        registers.Rip = static_cast<DWORD64>(context->uc_mcontext.gregs[REG_RIP]);
        registers.Rsp = static_cast<DWORD64>(context->uc_mcontext.gregs[REG_RSP]);
        registers.Rbp = static_cast<DWORD64>(context->uc_mcontext.gregs[REG_RBP]);
    }
    record.ExceptionCode = ExceptionCodeOf(signal, info ? info->si_code : 0);
    record.ExceptionAddress = reinterpret_cast<PVOID>(registers.Rip);
    if (signal == SIGSEGV || signal == SIGBUS) {
        // The test below takes a fault within 64 KB on either side of Rsp as stack exhaustion. A
        // push at Rsp - 8 qualifies, while a null pointer access lies far from the stack and stays
        // an access violation.
        auto faultAddress = reinterpret_cast<ULONG_PTR>(info ? info->si_addr : nullptr);
        // A fault just below the stack pointer is the stack running out.
        if (signal == SIGSEGV && registers.Rsp && faultAddress + 65536 > registers.Rsp && faultAddress < registers.Rsp + 65536)
            record.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
        // Bit 1 of the x86 page fault error code is set when the access was a write.
        bool write = context && (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
        record.NumberParameters = 2;
        // Follows the Win32 layout for access violations: first 0 for a read or 1 for a write,
        // then the address touched.
        record.ExceptionInformation[0] = write ? 1 : 0;
        record.ExceptionInformation[1] = faultAddress;
    }
    EXCEPTION_POINTERS pointers{&record, &registers};
    // The filter's return value is not used: execution is never resumed, and DieBy follows either
    // way.
    if (LPTOP_LEVEL_EXCEPTION_FILTER filter = currentFilter.load())
        filter(&pointers);
    DieBy(signal);
}

void PrimeBacktrace()
{
    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* frames[4];
    backtrace(frames, 4);
}

// Async-signal-safe text output.
class DumpWriter {
public:
    explicit DumpWriter(int fd) : fd(fd) {}
    // Once false it stays false and turns later output into no-ops, so callers can write a whole
    // sequence and check once at the end.
    bool ok = true;

    void Text(const char* text) { Bytes(text, std::strlen(text)); }
    void Bytes(const char* data, std::size_t size)
    {
        // write may accept only part of the data or be interrupted, so the loop goes on from what
        // was taken. A result of 0 counts as failure, which avoids spinning forever.
        while (ok && size > 0) {
            ssize_t put = write(fd, data, size);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ok = false;
                return;
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }
    void Decimal(unsigned long long value)
    {
        char digits[24];
        int n = 0;
        // Digits come out lowest first, so 305 is collected as 5, 0, 3 and then reversed. The
        // do-while gives 0 one digit, and 24 characters hold the 20 digits of the largest 64-bit
        // value.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        char out[24];
        for (int i = 0; i < n; ++i)
            out[i] = digits[n - 1 - i];
        Bytes(out, static_cast<std::size_t>(n));
    }
    void Hex(unsigned long long value)
    {
        // Exactly enough for the prefix and 16 digits; no terminator is stored because the length
        // is passed along.
        char out[18] = {'0', 'x'};
        int n = 2;
        bool started = false;
        for (int shift = 60; shift >= 0; shift -= 4) {
            int digit = static_cast<int>((value >> shift) & 0xF);
            // Leading zeros are skipped, but the last digit is always written, so 0 gives 0x0 and
            // 31 gives 0x1F.
            if (digit || started || shift == 0) {
                started = true;
                out[n++] = "0123456789ABCDEF"[digit];
            }
        }
        Bytes(out, static_cast<std::size_t>(n));
    }
    void Line(const char* label, unsigned long long value, bool hex)
    {
        Text(label);
        hex ? Hex(value) : Decimal(value);
        Text("\n");
    }
    void CopyFile(const char* path)
    {
        int source = open(path, O_RDONLY | O_CLOEXEC);
        // A file that cannot be opened is left out without clearing ok, so the rest of the dump
        // still counts as written.
        if (source < 0)
            return;
        char buffer[4096];
        for (;;) {
            ssize_t got = read(source, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            Bytes(buffer, static_cast<std::size_t>(got));
        }
        close(source);
    }

private:
    int fd;
};

}  // namespace

void InstallCrashStackForThread()
{
    stack_t current;
    // A stack already set up on this thread, by this function or by other code, is kept, so
    // repeated calls map nothing new.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    // One stack per thread for the life of the thread; threads are few, so it is not given back.
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack;
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    // If the kernel refuses the stack, nothing refers to the mapping and it is released.
    if (sigaltstack(&stack, nullptr) != 0)
        munmap(memory, kAltStackSize);
}

// Gives the current thread an alternate stack for the lifetime of the object, or does nothing if
// it already has one.
ScopedCrashStack::ScopedCrashStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    void* block = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return;
    stack_t stack;
    stack.ss_sp = block;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(block, kAltStackSize);
        return;
    }
    // Set only after the stack is in use; the destructor takes a non-null pointer to mean that
    // this object must remove it.
    memory = block;
}

ScopedCrashStack::~ScopedCrashStack()
{
    if (!memory)
        return;
    // Switched off before unmapping, since a signal arriving in between would run on freed memory.
    // If switching off fails, the mapping is kept for the same reason. The setting is per thread,
    // so the object must be destroyed on the thread that created it.
    stack_t off;
    off.ss_sp = nullptr;
    off.ss_size = 0;
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0)
        munmap(memory, kAltStackSize);
}

// Zero is raised to 1 because alarm(0) cancels the alarm and would leave the filter without a
// limit.
void SetCrashFilterTimeLimit(unsigned seconds) { filterTimeLimit.store(seconds > 0 ? seconds : 1); }

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    // Swapped in before the handlers are installed, so a crash right after installation already
    // finds the new filter.
    LPTOP_LEVEL_EXCEPTION_FILTER previous = currentFilter.exchange(filter);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    if (filter) {
        PrimeBacktrace();
        // Covers only the calling thread; other threads need InstallCrashStackForThread or a
        // ScopedCrashStack of their own.
        InstallCrashStackForThread();
        action.sa_sigaction = CrashHandler;
        // SA_ONSTACK moves the handler to the alternate stack; after a stack overflow there is no
        // room left on the normal one. SA_SIGINFO supplies the fault address and registers.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // The other fatal signals wait while the filter runs.
        for (int signal : kFatalSignals)
            sigaddset(&action.sa_mask, signal);
    } else {
        // A null filter gives the fatal signals back their default action.
        action.sa_handler = SIG_DFL;
    }
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    return previous;
}

BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION exceptionParam, PMINIDUMP_USER_STREAM_INFORMATION,
                       PMINIDUMP_CALLBACK_INFORMATION)
{
    // The value of the current-process pseudo handle. Only this or null is accepted, together with
    // the caller's own process id, because the backtrace and memory map can only describe the
    // running process.
    HANDLE const currentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
    if ((process != currentProcess && process != nullptr) || processId != static_cast<DWORD>(getpid())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Holding the shared pointer keeps the file object alive until the dump is finished.
    auto object = std::dynamic_pointer_cast<vela_files::FileObject>(TryLookupKernelObject(file));
    if (!object || !object->canWrite) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DumpWriter out(object->fd);
    out.Text("Vela crash dump\n");
    out.Line("process: ", static_cast<unsigned long long>(processId), false);
    out.Line("linux thread: ", static_cast<unsigned long long>(CurrentTid()), false);
    out.Line("dump type: ", static_cast<unsigned long long>(dumpType), false);
    if (exceptionParam) {
        out.Line("thread: ", exceptionParam->ThreadId, false);
        PEXCEPTION_POINTERS pointers = exceptionParam->ExceptionPointers;
        if (pointers && pointers->ContextRecord) {
            out.Text("signal: ");
            out.Decimal(static_cast<unsigned long long>(pointers->ContextRecord->Signal));
            out.Text(" ");
            out.Text(SignalName(pointers->ContextRecord->Signal));
            out.Text("\n");
            out.Line("stack pointer: ", pointers->ContextRecord->Rsp, true);
        }
        if (pointers && pointers->ExceptionRecord) {
            const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
            out.Line("exception code: ", record.ExceptionCode, true);
            out.Line("exception address: ", reinterpret_cast<ULONG_PTR>(record.ExceptionAddress), true);
            // CrashHandler fills both parameters only for SIGSEGV and SIGBUS, so other signals
            // print no fault address.
            if (record.NumberParameters >= 2) {
                out.Line("access: ", record.ExceptionInformation[0], false);
                out.Line("fault address: ", record.ExceptionInformation[1], true);
            }
        }
    }
    out.Text("backtrace:\n");
    void* frames[128];
    int count = backtrace(frames, 128);
    // This variant writes straight to the descriptor without calling malloc, which a damaged heap
    // could make hang. DumpWriter keeps no buffer, so the two outputs stay in order.
    if (out.ok)
        backtrace_symbols_fd(frames, count, object->fd);
    out.Text("memory map:\n");
    out.CopyFile("/proc/self/maps");
    if (!out.ok) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    // Pushes the dump to storage before reporting success, as the caller may be about to end the
    // process.
    fsync(object->fd);
    return TRUE;
}
