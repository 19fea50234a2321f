#include "CrashDump.h"

#include "InitLanguage.h"
#include "ModulePath.h"

#include "win/Files.h"
#include "win/Library.h"
#include "win/Process.h"
#include "win/Text.h"
#include "win/Threads.h"

#include <iterator>

namespace {

// Program-wide dump state. The filter runs inside the fatal signal's handler, where nothing may
// allocate (the crash may have come from inside the allocator, which then never answers): what it
// needs is made ready while the program runs. Only what the program must do then remains: create
// the dump file at the first crash (an older dump is kept until then), close it, show the notice.
HANDLE dumpFile = INVALID_HANDLE_VALUE;
HANDLE dumpProcess = nullptr;
DWORD dumpProcessId = 0;
PFN_MiniDumpWriteDump writeDump = nullptr;
// Plain arrays, ready before any constructor runs: the filter is installed by the application
// object's, whose turn among the program's static objects is not ours to choose.
wchar_t dumpPath[4096];  // empty when the path does not fit: no dump then
CrashNoticeFunc crashNotice = nullptr;
wchar_t noticeText[512];

// Holds every other thread with async-signal-safe calls; the thread list and handles of the
// tool-help snapshot allocate.
void SuspendOtherThreads()
{
    PlatformSuspendOtherThreads();
}

// Closing frees the handle's record: like the file's creation, a step of the crash that allocates.
void CloseDumpFile()
{
    CloseHandle(dumpFile);
    dumpFile = INVALID_HANDLE_VALUE;
}

} // namespace

void InstallCrashFilter()
{
    dumpProcess = GetCurrentProcess();
    dumpProcessId = GetCurrentProcessId();
    HMODULE library = LoadLibraryW(L"dbghelp");
    writeDump = library != nullptr
                    ? reinterpret_cast<PFN_MiniDumpWriteDump>(GetProcAddress(library, "MiniDumpWriteDump"))
                    : nullptr;
    const CString path = CrashDumpPath();
    if (static_cast<std::size_t>(path.GetLength()) < std::size(dumpPath))
        wcscpy_s(dumpPath, path.GetString());
    SetUnhandledExceptionFilter(&AppExceptionFilter);
}

void SetCrashNoticeFunction(CrashNoticeFunc notice)
{
    // The language is chosen at start and kept: the text is the one the crash would look up.
    lstrcpynW(noticeText, CInitLanguage::GetInstance()->TranslateText(L"The System program has been abnomal"),
              static_cast<int>(std::size(noticeText)));
    crashNotice = notice;
}

CString CrashDumpPath()
{
    const tagModulePath module = GetModulePathInfo(nullptr);
    return module.folder + module.fileName + L".dmp";
}

void CreateDumpFile()
{
    if (dumpFile != INVALID_HANDLE_VALUE || dumpPath[0] == L'\0')
        return;
    // An old dump is replaced.
    dumpFile = CreateFileW(dumpPath, GENERIC_ALL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteCrashDump(EXCEPTION_POINTERS* pointers)
{
    if (writeDump == nullptr)
        return;
    CreateDumpFile();
    if (dumpFile == INVALID_HANDLE_VALUE)
        return;
    MINIDUMP_EXCEPTION_INFORMATION information;
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = pointers;
    information.ClientPointers = TRUE;
    if (writeDump(dumpProcess, dumpProcessId, dumpFile, MiniDumpWithFullMemory, &information, nullptr, nullptr))
        CloseDumpFile();
}

LONG AppExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    SuspendOtherThreads();
    WriteCrashDump(pointers);
    if (crashNotice != nullptr)
        crashNotice(noticeText);
    return 0;
}
