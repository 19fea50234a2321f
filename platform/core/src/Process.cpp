/*
 * Starts programs, opens documents and folders, and reports on or ends child processes, behind the
 * Windows process and shell calls. A launch finds the program file, fills a SpawnRequest and hands
 * it to Spawn, which makes a ProcessObject and a detached thread running Reap. Reap waits for the
 * child, records its exit code and wakes waiters under KernelWaitLock, the lock under which
 * TerminateProcess and GetExitCodeProcess read the same fields. Requests for explorer take a path
 * of their own through RunExplorer, which either records them or opens the folder with the
 * desktop's opener.
 */
#include "win/Process.h"

#include "FilesInternal.h"
#include "SyncWait.h"
#include "win/Threads.h"
#include "win/Utf.h"

#include <cerrno>
#include <mutex>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// A fixed value that stands for the calling process and is not in the handle table, so each
// function that takes a process handle compares against it before looking the handle up.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
constexpr DWORD ERROR_BAD_FORMAT = 11;

// One child process as a waitable object, signalled once the child has ended. It is shared by the
// handles registered for it and by its Reap thread, so it outlives the closing of the handles
// while the child still runs.
class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(pid_t pid) : pid(pid) {}
    bool IsWaitable() const override { return true; }
    bool IsSignalled() const override { return exited; }

    const pid_t pid;
    // Guarded by KernelWaitLock(). The child is reaped only after exited is set under the lock,
    // so while exited is false its pid cannot have been reused and may be signalled.
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    // Set by TerminateProcess, so that death by SIGKILL can be reported with the exit code its
    // caller asked for.
    bool terminated = false;
    DWORD terminateCode = 0;
};

// A normal exit is looked at first, so a child that finished by itself before the kill reached it
// keeps its own code. After TerminateProcess with 7 the result is 7; a SIGKILL from elsewhere
// gives 128 + 9 = 137.
DWORD ExitCodeOfStatus(int status, const ProcessObject& process)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (process.terminated)
        return process.terminateCode;
    switch (WTERMSIG(status)) {
    case SIGSEGV: return 0xC0000005u;
    case SIGBUS: return 0xC0000006u;
    case SIGILL: return 0xC000001Du;
    case SIGFPE: return 0xC0000094u;
    case SIGABRT: return 3;
    case SIGINT:
    case SIGTERM: return 0xC000013Au;
    default: return 128u + static_cast<DWORD>(WTERMSIG(status));
    }
}

// Runs on its own thread for one child, from Spawn until the child ends, and leaves no zombie
// behind.
void Reap(std::shared_ptr<ProcessObject> process)
{
    siginfo_t info;
    // WNOWAIT leaves the ended child unreaped, so its pid stays taken while this thread waits
    // without holding the lock. The loop only repeats a wait broken off by a signal.
    while (waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard guard(KernelWaitLock());
    int status = 0;
    // Reaping frees the pid, and `exited` is set in the same hold of the lock, so TerminateProcess
    // can never see a running child whose pid is already free.
    if (waitpid(process->pid, &status, 0) == process->pid)
        process->exitCode = ExitCodeOfStatus(status, *process);
    else
        process->exitCode = process->terminated ? process->terminateCode : 0;
    process->exited = true;
    // Comes after `exited` is set, so that a waiter looking again finds the object signalled.
    vela_sync::WakeAllLocked();
}

bool IsExecutable(const std::string& path)
{
    struct stat status;
    // The regular file test matters because a folder usually passes X_OK as well.
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
std::string Folder(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string ExecutableFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminator, so the string is built from the returned length.
    return length > 0 ? Folder(std::string(buffer, static_cast<std::size_t>(length))) : ".";
}

// The name as given comes first, so a real "Tool.exe" wins over "Tool". The length test keeps a
// bare ".exe" from yielding an empty name.
std::vector<std::string> NameVariants(const std::string& name)
{
    std::vector<std::string> names{name};
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    return names;
}

// The file a program name stands for; empty when there is none.
std::string FindProgram(const std::wstring& name)
{
    std::string text = WideToUtf8(name);
    if (text.empty())
        return {};
    // A name with a folder or a drive is looked up there alone and never searched for along PATH.
    bool hasFolder = text.find_first_of("\\/") != std::string::npos || (text.size() >= 2 && text[1] == ':');
    if (hasFolder) {
        for (const std::string& variant : NameVariants(text)) {
            std::string path = NativePath(variant.c_str());
            if (IsExecutable(path))
                return path;
        }
        return {};
    }
    // Order decides which program wins: our own folder, then the current one, then PATH from left
    // to right. Both spellings of the name are tried in one folder before the next folder is
    // looked at.
    std::vector<std::string> folders{ExecutableFolder(), "."};
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        for (std::size_t pos = 0; pos <= list.size();) {
            std::size_t end = list.find(':', pos);
            if (end == std::string::npos)
                end = list.size();
            // An empty PATH entry stands for the current folder, which is in the list already.
            if (end > pos)
                folders.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    for (const std::string& folder : folders) {
        for (const std::string& variant : NameVariants(text)) {
            std::string path = NativePath((folder + "/" + variant).c_str());
            if (IsExecutable(path))
                return path;
        }
    }
    return {};
}

// What Spawn needs to start one child, in UTF-8. Spawn passes pointers into these strings, so the
// request must stay unchanged during the call. A standard handle of -1 leaves the child with our
// stream.
struct SpawnRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
    std::vector<std::string> environment; // empty: inherit ours
    int stdHandles[3] = {-1, -1, -1};
};

// Starts the program; the process object on success, null with errno set otherwise.
std::shared_ptr<ProcessObject> Spawn(const SpawnRequest& request)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // File actions run in the child, so our own current directory does not change.
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    for (int stream = 0; stream < 3; ++stream) {
        if (request.stdHandles[stream] >= 0)
            posix_spawn_file_actions_adddup2(&actions, request.stdHandles[stream], stream);
    }
    // The child starts with default signal handling: our crash filter is not its business.
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    // Starting a program resets caught signals by itself, but ignored signals and the blocked mask
    // are inherited; these two settings undo both.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGCHLD, SIGINT, SIGTERM})
        sigaddset(&defaults, signal);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // Both lists must end with a null pointer, which is how the new program finds their end.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : request.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    int error = posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                            request.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno. It is stored after the destroy
        // calls, which might change errno themselves.
        errno = error;
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    // The thread holds its own reference to the object, so it can run detached and nobody has to
    // join it.
    std::thread(Reap, process).detach();
    return process;
}

// Looks for the exact name, without the case-blind search or the ".exe" variants of FindProgram.
// When PATH is unset the usual system folders stand in.
std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t pos = 0; pos <= list.size();) {
        std::size_t end = list.find(':', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string candidate = list.substr(pos, end - pos) + "/" + name;
        // An empty entry would make the candidate "/name" in the root folder, so it is passed
        // over.
        if (end > pos && IsExecutable(candidate))
            return candidate;
        pos = end + 1;
    }
    return {};
}

// Opens a folder or document with the desktop's opener; null when there is none.
std::shared_ptr<ProcessObject> OpenWithDesktop(const std::string& path)
{
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
        return nullptr;
    SpawnRequest request;
    request.program = opener;
    // The path is passed as one argument with no shell between, so blanks and quotes in it need no
    // escaping. The process returned is the opener, not the application it brings up.
    request.arguments = {opener, path};
    return Spawn(request);
}

bool IsExplorer(const std::wstring& program)
{
    // Only the last part of the path counts, so explorer is recognised in whatever folder the
    // caller names.
    std::wstring name = program.substr(program.find_last_of(L"\\/") == std::wstring::npos ? 0 : program.find_last_of(L"\\/") + 1);
    return vela_files::EqualNoCase(name, L"explorer") || vela_files::EqualNoCase(name, L"explorer.exe");
}

// "explorer [/n][,/e][,/root,x][,/select], <path>": the path named, and whether it is to be
// selected in its folder.
std::wstring ExplorerPath(std::wstring_view arguments, bool* select)
{
    // For `/select,"C:\logs\a.txt"` the first part sets `select` and the second, stripped of its
    // quotes, becomes the path. When several parts are no switch, the last one stays.
    std::wstring path;
    *select = false;
    std::size_t pos = 0;
    while (pos <= arguments.size()) {
        std::size_t comma = arguments.find(L',', pos);
        if (comma == std::wstring_view::npos)
            comma = arguments.size();
        std::wstring part(arguments.substr(pos, comma - pos));
        while (!part.empty() && (part.front() == L' ' || part.front() == L'"'))
            part.erase(part.begin());
        while (!part.empty() && (part.back() == L' ' || part.back() == L'"'))
            part.pop_back();
        // Switches are known by name, since a path of this platform starts with '/' too.
        bool isSwitch = false;
        for (const wchar_t* name : {L"/n", L"/e", L"/select", L"/root", L"/separate"})
            isSwitch = isSwitch || vela_files::EqualNoCase(part, name);
        if (vela_files::EqualNoCase(part, L"/select"))
            *select = true;
        else if (!part.empty() && !isSwitch)
            path = part;
        pos = comma + 1;
    }
    return path;
}

// The folder to show for an explorer request, or empty.
std::string ExplorerFolder(const std::wstring& path, bool select)
{
    // The desktop opener is given a folder, so a file, or an entry to be selected, is replaced by
    // the folder holding it: "/data/a.txt" opens "/data". The result is empty when that folder
    // does not exist either.
    if (path.empty())
        return {};
    std::string native = NativePath(path.c_str());
    struct stat status;
    bool isFolder = stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    std::string folder = (select || !isFolder) ? Folder(native) : native;
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? folder : std::string();
}

// While recording is on, explorer requests are collected here instead of opening a window.
struct ExplorerRecorder {
    std::mutex lock;
    bool recording = false;                 // guarded by lock
    std::vector<ExplorerRequest> requests;  // guarded by lock
};

ExplorerRecorder& Recorder()
{
    static ExplorerRecorder recorder;
    return recorder;
}

// Null does not mean failure to its callers: it is also the result for a recorded request and for
// a folder that is missing.
std::shared_ptr<ProcessObject> RunExplorer(std::wstring_view arguments)
{
    bool select = false;
    std::wstring path = ExplorerPath(arguments, &select);
    {
        // The scope ends the lock before the disk is searched and a process started, so that other
        // requests need not wait for these.
        ExplorerRecorder& recorder = Recorder();
        std::lock_guard<std::mutex> hold(recorder.lock);
        if (recorder.recording) {
            recorder.requests.push_back({path, select});
            return nullptr;
        }
    }
    std::string folder = ExplorerFolder(path, select);
    return folder.empty() ? nullptr : OpenWithDesktop(folder);
}

std::vector<std::string> ToUtf8(const std::vector<std::wstring>& arguments)
{
    std::vector<std::string> out;
    for (const std::wstring& argument : arguments)
        out.push_back(WideToUtf8(argument));
    return out;
}

DWORD ErrorOfSpawn(int error)
{
    return error == ENOEXEC ? ERROR_BAD_FORMAT : vela_files::ErrorFromErrno(error);
}

// Windows parses the program name apart from the arguments: it ends at the next blank, or inside
// quotes at the next quote, and its backslashes stay as they are.
std::size_t SplitProgramName(std::wstring_view line, std::wstring* name)
{
    std::size_t pos = 0;
    if (!line.empty() && line[0] == L'"') {
        std::size_t close = line.find(L'"', 1);
        *name = std::wstring(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
        return close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (pos < line.size() && line[pos] != L' ' && line[pos] != L'\t')
        ++pos;
    *name = std::wstring(line.substr(0, pos));
    return pos;
}

}  // namespace

// Switching either way drops what was recorded, so take the requests before turning recording off.
void PlatformRecordExplorerRequests(bool on)
{
    ExplorerRecorder& recorder = Recorder();
    std::lock_guard<std::mutex> hold(recorder.lock);
    recorder.recording = on;
    recorder.requests.clear();
}

// Empties the list but leaves recording as it was.
std::vector<ExplorerRequest> PlatformTakeExplorerRequests()
{
    ExplorerRecorder& recorder = Recorder();
    std::lock_guard<std::mutex> hold(recorder.lock);
    return std::exchange(recorder.requests, {});
}

// Splits as Windows programs expect: the program name by its own rule, then arguments parted by
// blanks outside quotes. A blank line gives an empty list; otherwise there is at least the program
// name.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line)
{
    std::vector<std::wstring> arguments;
    std::size_t pos = 0;
    while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\t'))
        ++pos;
    if (pos >= line.size())
        return arguments;
    std::wstring program;
    pos += SplitProgramName(line.substr(pos), &program);
    arguments.push_back(std::move(program));
    for (;;) {
        while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\t'))
            ++pos;
        if (pos >= line.size())
            break;
        std::wstring argument;
        bool quoted = false;
        // Quotes may open and close within a word, so `/x:"a b"c` is the single argument `/x:a
        // bc`.
        while (pos < line.size() && (quoted || (line[pos] != L' ' && line[pos] != L'\t'))) {
            if (line[pos] == L'\\') {
                std::size_t count = 0;
                while (pos < line.size() && line[pos] == L'\\') {
                    ++count;
                    ++pos;
                }
                // Backslashes are special only directly before a quote. Each pair gives one, and
                // an odd one left over makes the quote a plain character: three and a quote give
                // `\"`. After an even count the quote is left for the next round, where it opens
                // or closes, so `"C:\dir\\"` ends in one backslash.
                if (pos < line.size() && line[pos] == L'"') {
                    argument.append(count / 2, L'\\');
                    if (count % 2 == 1) {
                        argument += L'"';
                        ++pos;
                    }
                } else {
                    argument.append(count, L'\\');
                }
            } else if (line[pos] == L'"') {
                if (quoted && pos + 1 < line.size() && line[pos + 1] == L'"') {
                    argument += L'"'; // "" inside quotes is one quote
                    pos += 2;
                } else {
                    quoted = !quoted;
                    ++pos;
                }
            } else {
                argument += line[pos++];
            }
        }
        // Pushed even when empty, since `""` is how an empty argument is written.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation)
{
    std::vector<std::wstring> arguments = SplitCommandLine(commandLine ? commandLine : L"");
    std::wstring program = applicationName ? std::wstring(applicationName) : (arguments.empty() ? L"" : arguments[0]);
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A program expects its own name as the first argument, so it is supplied when there is no
    // command line.
    if (arguments.empty())
        arguments.push_back(program);
    if (IsExplorer(program)) {
        std::wstring_view line = commandLine ? commandLine : L"";
        // The command line then begins with the program name, which is cut off so that it is not
        // taken for the path to show.
        if (!applicationName) {
            std::size_t start = std::min(line.size(), line.find_first_not_of(L" \t"));
            std::wstring ignored;
            line = line.substr(start);
            line = line.substr(SplitProgramName(line, &ignored));
        }
        auto process = RunExplorer(line);
        if (processInformation) {
            *processInformation = {};
            // With no process the structure stays zeroed while the call still succeeds, so callers
            // must test hProcess before using it, as WinExec does.
            if (process) {
                processInformation->hProcess = RegisterKernelObject(process);
                // There is no separate thread object: both handles lead to the process, and each
                // has to be closed. The thread id is the pid for the same reason.
                processInformation->hThread = RegisterKernelObject(process);
                processInformation->dwProcessId = static_cast<DWORD>(process->pid);
                processInformation->dwThreadId = static_cast<DWORD>(process->pid);
            }
        }
        return TRUE;
    }
    SpawnRequest request;
    request.program = FindProgram(program);
    if (request.program.empty()) {
        std::string native = NativePath(program.c_str());
        struct stat status;
        // Tells a missing file from a missing folder. A bare name has "." as its folder and so
        // normally reports a missing file.
        SetLastError(stat(Folder(native).c_str(), &status) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    request.arguments = ToUtf8(arguments);
    if (currentDirectory && *currentDirectory) {
        request.directory = NativePath(currentDirectory);
        struct stat status;
        // Checked before the start, since a failed change of folder in the child would come back
        // as an ordinary spawn error.
        if (stat(request.directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    if (environment) {
        // The block is a row of terminated strings ended by an empty one: "A=1", "B=2" and an
        // empty string give two entries. The flag tells whether its characters are wide.
        if (creationFlags & CREATE_UNICODE_ENVIRONMENT) {
            for (auto* p = static_cast<const wchar_t*>(environment); *p; p += std::wcslen(p) + 1)
                request.environment.push_back(WideToUtf8(p));
        } else {
            for (auto* p = static_cast<const char*>(environment); *p; p += std::strlen(p) + 1)
                request.environment.push_back(p);
        }
        // An empty list means "inherit ours" to Spawn, so a block given but empty needs one entry
        // to keep our variables out of the child.
        if (request.environment.empty())
            request.environment.push_back("VELA_EMPTY_ENVIRONMENT=1");
    }
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        HANDLE handles[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
        // A handle that yields a negative descriptor leaves that stream inherited.
        for (int stream = 0; stream < 3; ++stream)
            request.stdHandles[stream] = FileHandleDescriptor(handles[stream]);
    }
    auto process = Spawn(request);
    if (!process) {
        // errno must be read before any other call can change it.
        SetLastError(ErrorOfSpawn(errno));
        return FALSE;
    }
    if (processInformation) {
        processInformation->hProcess = RegisterKernelObject(process);
        processInformation->hThread = RegisterKernelObject(process);
        processInformation->dwProcessId = static_cast<DWORD>(process->pid);
        processInformation->dwThreadId = static_cast<DWORD>(process->pid);
    }
    return TRUE;
}

// Only asks for the end: the child counts as running until Reap has recorded it, so a caller that
// needs it gone must wait on the handle.
BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    if (process == kCurrentProcess)
        ExitProcess(exitCode);
    auto object = LookupKernelObjectAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held over both the check and the kill, so Reap cannot free the pid between them.
    std::lock_guard guard(KernelWaitLock());
    if (object->exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Reap translates the status under the same lock, so it finds the wanted exit code in place.
    object->terminated = true;
    object->terminateCode = exitCode;
    kill(object->pid, SIGKILL);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process == kCurrentProcess) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = LookupKernelObjectAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(KernelWaitLock());
    *exitCode = object->exited ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetProcessId(HANDLE process)
{
    if (process == kCurrentProcess)
        return GetCurrentProcessId();
    auto object = LookupKernelObjectAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // pid is const, so it can be read without the wait lock.
    return static_cast<DWORD>(object->pid);
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

void ExitProcess(UINT exitCode)
{
    // Runs exit handlers and static destructors before ending. Only the low eight bits of the code
    // reach a waiting parent, so 256 arrives as 0.
    std::exit(static_cast<int>(exitCode));
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (commandLine == nullptr)
        return ERROR_FILE_NOT_FOUND;
    // CreateProcessW takes a writable command line, so it gets a buffer of our own.
    std::wstring line = Utf8ToWide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information)) {
        DWORD error = GetLastError();
        // Results up to 31 mean failure to callers of WinExec, so errors other than the two for
        // missing files are folded into one code in that range.
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? error : ERROR_BAD_FORMAT;
    }
    // The handles are empty after an explorer request. Closing them does not end the child, which
    // Reap goes on watching.
    if (information.hProcess) {
        CloseHandle(information.hProcess);
        CloseHandle(information.hThread);
    }
    return 33;
}

namespace {

constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Shared by the ShellExecute functions. Returns a code of at most 32 for the failures named here
// and 42 for success, the convention of the Windows call. A handle is made only if `processOut` is
// given, and the caller must then close it.
INT_PTR ShellRun(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, HANDLE* processOut)
{
    if (processOut)
        *processOut = nullptr;
    if (file == nullptr || *file == 0)
        return ERROR_FILE_NOT_FOUND;
    std::wstring action = verb ? verb : L"open";
    // "runas" starts the program like "open", with the rights of this process.
    bool open = action.empty() || vela_files::EqualNoCase(action, L"open") || vela_files::EqualNoCase(action, L"runas");
    bool explore = vela_files::EqualNoCase(action, L"explore");
    if (!open && !explore)
        return SE_ERR_NOASSOC;
    std::shared_ptr<ProcessObject> process;
    if (IsExplorer(file)) {
        process = RunExplorer(parameters ? parameters : L"");
    } else {
        // "explore" never runs its target, even an executable one; it goes to the desktop's opener
        // instead.
        std::string program = explore ? std::string() : FindProgram(file);
        if (!program.empty()) {
            SpawnRequest request;
            request.program = program;
            // The "x" takes the place of the program name, so that the parameters are split by the
            // argument rules: `"a b" c` gives x, `a b` and c. The real name then replaces it.
            std::vector<std::wstring> arguments = SplitCommandLine(std::wstring(L"x ") + (parameters ? parameters : L""));
            arguments[0] = file;
            request.arguments = ToUtf8(arguments);
            if (directory && *directory)
                request.directory = NativePath(directory);
            process = Spawn(request);
            if (!process)
                return static_cast<INT_PTR>(ErrorOfSpawn(errno));
        } else {
            std::string native = NativePath(file);
            struct stat status;
            // Not a program, so it must at least exist before the desktop is asked to open it.
            if (stat(native.c_str(), &status) != 0)
                return stat(Folder(native).c_str(), &status) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
            process = OpenWithDesktop(native);
            if (!process)
                return SE_ERR_NOASSOC;
        }
    }
    // After an explorer request there may be no process, and `processOut` stays null although the
    // call succeeds.
    if (process && processOut)
        *processOut = RegisterKernelObject(process);
    return 42;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    // The result is a number in the form of a handle, to be compared with 32 and not used as a
    // module.
    return reinterpret_cast<HINSTANCE>(ShellRun(verb, file, parameters, directory, nullptr));
}

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show)
{
    std::wstring v = verb ? Utf8ToWide(verb) : L"", f = file ? Utf8ToWide(file) : L"",
                 p = parameters ? Utf8ToWide(parameters) : L"", d = directory ? Utf8ToWide(directory) : L"";
    // Null is passed on as null, not as an empty string, so that ShellRun sees the same request as
    // from a wide caller.
    return ShellExecuteW(window, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
                         parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info)
{
    // The size field shows that the caller filled in the structure this code knows; nothing else
    // is read before it matches.
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE process = nullptr;
    // Without SEE_MASK_NOCLOSEPROCESS no handle is registered, so a caller that did not ask for
    // one has none to close.
    INT_PTR result = ShellRun(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                              (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? &process : nullptr);
    info->hInstApp = reinterpret_cast<HINSTANCE>(result);
    info->hProcess = process;
    if (result <= 32) {
        // ERROR_NO_ASSOCIATION has a number of its own; the other failure codes are already error
        // numbers.
        SetLastError(result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(result));
        return FALSE;
    }
    return TRUE;
}
