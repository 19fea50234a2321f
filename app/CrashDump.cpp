#include "CrashDump.h"

#include "InitLanguage.h"
#include "ModulePath.h"

#include "win/Files.h"
#include "win/Library.h"
#include "win/Process.h"
#include "win/Threads.h"

namespace {

// Program-wide dump state.
HANDLE dumpFile = INVALID_HANDLE_VALUE;
HANDLE dumpProcess = nullptr;
DWORD dumpProcessId = 0;
CrashNoticeFunc crashNotice = nullptr;

void SuspendOtherThreads()
{
    const DWORD processId = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId || entry.th32ThreadID == self)
            continue;
        HANDLE thread = OpenThread(THREAD_ALL_ACCESS, FALSE, entry.th32ThreadID);
        if (thread != nullptr) {
            SuspendThread(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
}

} // namespace

void SetCrashNoticeFunction(CrashNoticeFunc notice)
{
    crashNotice = notice;
}

CString CrashDumpPath()
{
    const tagModulePath module = GetModulePathInfo(nullptr);
    return module.folder + module.fileName + L".dmp";
}

void CreateDumpFile()
{
    if (dumpFile != INVALID_HANDLE_VALUE)
        return;
    dumpProcess = GetCurrentProcess();
    dumpProcessId = GetCurrentProcessId();
    // An old dump is replaced.
    dumpFile = CreateFileW(CrashDumpPath(), GENERIC_ALL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteCrashDump(EXCEPTION_POINTERS* pointers)
{
    HMODULE library = LoadLibraryW(L"dbghelp");
    if (library == nullptr)
        return;
    auto writeDump = reinterpret_cast<PFN_MiniDumpWriteDump>(GetProcAddress(library, "MiniDumpWriteDump"));
    if (writeDump == nullptr)
        return;
    CreateDumpFile();
    if (dumpFile == INVALID_HANDLE_VALUE)
        return;
    MINIDUMP_EXCEPTION_INFORMATION information;
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = pointers;
    information.ClientPointers = TRUE;
    if (writeDump(dumpProcess, dumpProcessId, dumpFile, MiniDumpWithFullMemory, &information, nullptr, nullptr)) {
        CloseHandle(dumpFile);
        dumpFile = INVALID_HANDLE_VALUE;
    }
}

LONG AppExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    SuspendOtherThreads();
    WriteCrashDump(pointers);
    if (crashNotice != nullptr)
        crashNotice(CInitLanguage::GetInstance()->TranslateText(L"The System program has been abnomal"));
    return 0;
}
