#include "win/Crash.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::wstring dumpPath;
HANDLE dumpFile = INVALID_HANDLE_VALUE;

// Opening a file allocates, which a fatal signal's handler may not do (the crash may have come
// from inside the allocator): the child opens its dump file before it crashes.
void OpenDumpFile()
{
    dumpFile = CreateFileW(dumpPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closing the handle would free it, so the file is left for the process's end to close.
LONG WriteDumpFilter(EXCEPTION_POINTERS* pointers)
{
    if (dumpFile == INVALID_HANDLE_VALUE)
        return EXCEPTION_CONTINUE_SEARCH;
    MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), pointers, FALSE};
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dumpFile, MiniDumpWithFullMemory, &information,
                      nullptr, nullptr);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The sanitizer would report the write instead of letting it crash as the test wants.
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

volatile int zero = 0;
volatile bool keepGoing = true;

__attribute__((noinline, no_sanitize("undefined"))) int DivideBy(int divisor)
{
    return 100 / divisor;
}

// Recursion that only the stack's end stops.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return keepGoing ? Recurse(depth + 1) + frame[0] : frame[0];
}

std::string ReadDump(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Crash, FilterWritesDumpWithSignalBacktraceAndMemoryMap)
{
    char pattern[] = "/tmp/vela-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* code;
    } cases[] = {
        {"segv", [] { WriteThroughNull(); }, SIGSEGV, "exception code: 0xC0000005"},
        {"fpe", [] { std::exit(DivideBy(zero)); }, SIGFPE, "exception code: 0xC0000094"},
        {"abort", [] { std::abort(); }, SIGABRT, "exception code: 0x40000015"},
        {"overflow", [] { std::exit(Recurse(0)); }, SIGSEGV, "exception code: 0xC00000FD"},
        {"thread-overflow",
         [] {
             HANDLE thread = CreateThread(
                 nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(Recurse(0)); }, nullptr, 0, nullptr);
             WaitForSingleObject(thread, INFINITE);
         },
         SIGSEGV, "exception code: 0xC00000FD"},
    };
    for (const Case& c : cases) {
        std::string path = root + "/" + c.name + ".dmp";
        // An old dump of an earlier run is replaced.
        std::ofstream(path) << std::string(200000, 'o');
        dumpPath = Utf8ToWide(path);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OpenDumpFile();
            SetUnhandledExceptionFilter(WriteDumpFilter);
            c.crash();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        std::string dump = ReadDump(path);
        EXPECT_NE(dump.find("Vela crash dump\n"), std::string::npos) << c.name;
        EXPECT_EQ(dump.find("ooo"), std::string::npos) << c.name;
        EXPECT_NE(dump.find(std::string("signal: ") + std::to_string(c.signal)), std::string::npos) << c.name;
        EXPECT_NE(dump.find(c.code), std::string::npos) << c.name << "\n" << dump.substr(0, 400);
        EXPECT_NE(dump.find("process: " + std::to_string(child)), std::string::npos) << c.name;
        std::size_t backtrace = dump.find("backtrace:\n");
        std::size_t maps = dump.find("memory map:\n");
        ASSERT_NE(backtrace, std::string::npos) << c.name;
        ASSERT_NE(maps, std::string::npos) << c.name;
        std::string frames = dump.substr(backtrace, maps - backtrace);
        EXPECT_GE(std::count(frames.begin(), frames.end(), '\n'), 4) << c.name;
        EXPECT_NE(dump.find("r-xp", maps), std::string::npos) << c.name;
    }
    std::filesystem::remove_all(root);
}

TEST(Crash, WithoutFilterTheSignalKeepsItsDefaultAction)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetUnhandledExceptionFilter(WriteDumpFilter);
        SetUnhandledExceptionFilter(nullptr);
        WriteThroughNull();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

// Stands for malloc's lock on a damaged heap: the crash comes while it is held and the filter's
// own work needs it again. The waiter sleeps on a condition, not in a mutex's lock: ThreadSanitizer
// holds an asynchronous signal back from a thread blocked in a mutex until it leaves it, so there the
// time limit's alarm would never be delivered; a condition wait takes it at once, as the kernel does.
class HeapLock {
public:
    void Take()
    {
        std::unique_lock<std::mutex> guard(mutex);
        released.wait(guard, [this] { return !held; });
        held = true;
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};
HeapLock heapLock;
std::atomic<bool> filterStarted{false};

// The time limit may not cut the dump short here, however slow the machine (a sanitizer makes the
// dump take most of a second): the alarm is held back until the dump is written, then taken in the wait.
void HoldTheAlarm(int how)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    pthread_sigmask(how, &set, nullptr);
}

LONG DumpThenWaitForTheHeldLock(EXCEPTION_POINTERS* pointers)
{
    HoldTheAlarm(SIG_BLOCK);
    WriteDumpFilter(pointers);
    HoldTheAlarm(SIG_UNBLOCK);
    filterStarted = true;
    heapLock.Take();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Waits for the child to end, with a bound; a child still running then is killed and reported.
bool EndsWithin(pid_t child, std::chrono::seconds bound, int& status)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

TEST(Crash, AFilterThatNeverReturnsStillEndsTheProcessByTheSignal)
{
    char pattern[] = "/tmp/vela-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    struct Case {
        const char* name;
        void (*crash)();
    } cases[] = {
        {"held-lock",
         [] {
             heapLock.Take();
             WriteThroughNull();
         }},
        // The second fault waits for the first thread's filter, which never ends.
        {"second-thread-faults",
         [] {
             heapLock.Take();
             std::thread([] {
                 HoldTheAlarm(SIG_BLOCK);  // so that it cannot end the process before the dump is written
                 while (!filterStarted)
                     std::this_thread::yield();
                 std::exit(DivideBy(zero));
             }).detach();
             WriteThroughNull();
         }},
    };
    for (const Case& c : cases) {
        std::string path = root + "/" + c.name + ".dmp";
        dumpPath = Utf8ToWide(path);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetCrashFilterTimeLimit(1);
            OpenDumpFile();
            SetUnhandledExceptionFilter(DumpThenWaitForTheHeldLock);
            c.crash();
            _exit(0);
        }
        int status = 0;
        // Far above the one-second limit, for a loaded machine.
        ASSERT_TRUE(EndsWithin(child, std::chrono::seconds(60), status)) << c.name << ": the process hangs";
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV) << c.name;
        std::string dump = ReadDump(path);
        EXPECT_NE(dump.find("exception code: 0xC0000005"), std::string::npos) << c.name;
        EXPECT_NE(dump.find("memory map:\n"), std::string::npos) << c.name;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
