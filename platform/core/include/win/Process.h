#pragma once
// Starting programs: CreateProcess, WinExec and ShellExecute, always with an argument vector
// (a command line is split by the Windows rules, never handed to a shell).
//
// A program named without a folder is looked for beside the executable (without case), then in
// the current folder, then through PATH; "x.exe" also finds "x". Process handles are kernel
// objects: WaitForSingleObject waits for the end, GetExitCodeProcess gives STILL_ACTIVE until then,
// CloseHandle releases them. A program ended by a signal gets the Windows exit code of the matching
// exception (0xC0000005 for SIGSEGV ...), or the code given to TerminateProcess.
//
// "explorer" is not started: "explorer /n,/select, <path>" (and "explorer <folder>") opens the
// folder with xdg-open when that exists, and otherwise does nothing. Tests may record such
// requests instead of running them (PlatformRecordExplorerRequests).

#include "win/Files.h"
#include "win/Types.h"

#include <string>
#include <vector>

constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using STARTUPINFO = STARTUPINFOW;
using LPSTARTUPINFOW = STARTUPINFOW*;
using LPSTARTUPINFO = STARTUPINFOW*;
constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
constexpr DWORD STARTF_USESTDHANDLES = 0x100;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x400;
constexpr DWORD DETACHED_PROCESS = 0x8;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

// The thread handle refers to the same process object (there is no separate main thread here).
// With STARTF_USESTDHANDLES the given file handles become the standard streams. Creation flags
// other than the environment's encoding are accepted and do nothing.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
inline BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                          LPPROCESS_INFORMATION processInformation)
{
    return CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,
                          creationFlags, environment, currentDirectory, startupInfo, processInformation);
}

// An explorer request: the path named and whether it was to be selected in its folder.
struct ExplorerRequest {
    std::wstring path;
    bool select = false;
};
// While on, explorer requests are kept (and nothing is opened); switching clears what was kept.
void PlatformRecordExplorerRequests(bool on);
std::vector<ExplorerRequest> PlatformTakeExplorerRequests();

BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
DWORD GetCurrentProcessId();
// The pseudo handle of the calling process; it needs no CloseHandle.
HANDLE GetCurrentProcess();
[[noreturn]] void ExitProcess(UINT exitCode);

// Show states (SW_*) belong to the window system's face (win/User.h); they change nothing for a
// started program.

// Starts the command line's program; above 31 on success, else 0 (no memory), ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_BAD_FORMAT (11).
UINT WinExec(LPCSTR commandLine, UINT show);

// ShellExecute: the verbs "open" (or null) and "explore". An executable file is started with the
// parameters split by the Windows rules; a folder or a document is opened with xdg-open. The
// result is above 32 on success, else a Windows error code (ERROR_FILE_NOT_FOUND ...).
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
inline HINSTANCE ShellExecute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show)
{
    return ShellExecuteW(window, verb, file, parameters, directory, show);
}

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;
struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;
// With SEE_MASK_NOCLOSEPROCESS, hProcess is the started program's handle (xdg-open's for a folder
// or document; null when nothing was started).
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);

// Platform only: a command line split into arguments by the Windows rules (CommandLineToArgvW):
// blanks separate, quotes group, 2n backslashes before a quote give n and open or close it,
// 2n+1 give n and a literal quote; the program name (first argument) ends at the next blank or
// closing quote and keeps its backslashes.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
