#include "win/Library.h"

#include "FilesInternal.h"
#include "win/Crash.h"
#include "win/System.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

struct Export {
    const char* name;
    FARPROC address;
};

// The name is lower case without ".dll", the form FindBuiltin compares with. The entry's address
// serves as the module handle, so the list must not change once built.
struct BuiltinModule {
    const char* name;
    std::vector<Export> exports;
};

// Stand-ins of system libraries the program looks up by name; their handles never go away.
const std::vector<BuiltinModule>& Builtins()
{
    static const std::vector<BuiltinModule> builtins = {
        {"ntdll", {{"NtQuerySystemInformation", reinterpret_cast<FARPROC>(&NtQuerySystemInformation)}}},
        {"dbghelp", {{"MiniDumpWriteDump", reinterpret_cast<FARPROC>(&MiniDumpWriteDump)}}},
        {"kernel32", {}},
        {"user32", {}},
    };
    return builtins;
}

// Exports of the stand-ins that live above the core (the window system's), registered by their
// owners: module name -> (function name, address).
struct StandInExports {
    std::mutex lock;
    std::map<std::string, std::map<std::string, FARPROC>> byModule;  // guarded by lock
};

StandInExports& RegisteredExports()
{
    static StandInExports* exports = new StandInExports;
    return *exports;
}

struct LoadedModule {
    // Set by the first load. GetModuleFileNameW and GetModuleFileNameA report it, and
    // GetModuleHandleW matches its last part.
    std::string path;
    // Successful loads not yet matched by FreeLibrary, in step with the loader's own count.
    int references = 0;
};

struct LibraryState {
    std::mutex lock;
    std::map<void*, LoadedModule> loaded; // dlopen handle -> module; guarded by lock
};

LibraryState& State()
{
    static LibraryState* state = new LibraryState;
    return *state;
}

// One per thread, like the last error code. Load clears it at the start, yet it can be set after a
// successful load if an earlier candidate failed.
thread_local std::string lastLoadError;

char executableMarker;

HMODULE ExecutableModule()
{
    return reinterpret_cast<HMODULE>(&executableMarker);
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

std::string ExecutableFolder()
{
    std::string path = ExecutablePath();
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "x.dll" or "x" -> the base "x" that the shared-object names are made from; empty otherwise.
std::string SharedObjectBase(const std::string& file)
{
    // The lower-case copy is for testing the ending; the base keeps its case, because dlopen's
    // file names are case-sensitive. "Foo.DLL" gives "Foo", while "libfoo.so.1" gives an empty
    // base.
    std::string lower = Lower(file);
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
        return file.substr(0, file.size() - 4);
    if (file.find('.') == std::string::npos)
        return file;
    return {};
}

std::vector<std::string> FileCandidates(const std::string& file)
{
    // The name as written comes first: "Foo.dll" gives "Foo.dll", "libFoo.so", "Foo.so", tried in
    // that order.
    std::vector<std::string> names{file};
    std::string base = SharedObjectBase(file);
    if (!base.empty()) {
        names.push_back("lib" + base + ".so");
        names.push_back(base + ".so");
    }
    return names;
}

const BuiltinModule* FindBuiltin(const std::string& file)
{
    std::string lower = Lower(file);
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
        lower.resize(lower.size() - 4);
    for (const BuiltinModule& module : Builtins()) {
        if (lower == module.name)
            return &module;
    }
    return nullptr;
}

const BuiltinModule* BuiltinOf(HMODULE module)
{
    for (const BuiltinModule& builtin : Builtins()) {
        // Compares addresses and never follows the handle, so a foreign value can be passed in.
        if (reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(&builtin)) == module)
            return &builtin;
    }
    return nullptr;
}

bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

HMODULE Open(const std::string& target, bool isPath)
{
    // RTLD_NOW makes a library with missing symbols fail here instead of at a later call, and
    // RTLD_LOCAL keeps its symbols out of global lookups. Called without the state lock, since a
    // library's constructors run inside dlopen and may load modules themselves.
    void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        lastLoadError = message ? message : "unknown loader error";
        return nullptr;
    }
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    // dlopen returns the same handle for a library that is already loaded, so a second load finds
    // the entry and raises its count from 1 to 2.
    LoadedModule& module = state.loaded[handle];
    ++module.references;
    if (module.path.empty()) {
        char resolved[PATH_MAX];
        module.path = isPath && realpath(target.c_str(), resolved) ? resolved : target;
        link_map* map = nullptr;
        // For a bare name the loader chose the file, and the link map tells which one.
        if (!isPath && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
            module.path = map->l_name;
    }
    return reinterpret_cast<HMODULE>(handle);
}

HMODULE Load(const std::wstring& name)
{
    lastLoadError.clear();
    std::string text = WideToUtf8(name);
    // A drive prefix such as "C:" counts as a folder even without a slash.
    bool hasFolder = text.find_first_of("\\/") != std::string::npos || (text.size() >= 2 && text[1] == ':');
    std::string file = text.substr(text.find_last_of("\\/") == std::string::npos ? 0 : text.find_last_of("\\/") + 1);
    if (file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (const BuiltinModule* builtin = FindBuiltin(file))
        return reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(builtin));

    std::vector<std::string> folders;
    if (hasFolder) {
        std::string native = NativePath(name.c_str());
        std::size_t slash = native.find_last_of('/');
        folders.push_back(slash == std::string::npos ? "." : native.substr(0, slash));
    } else {
        folders.push_back(ExecutableFolder());
    }
    bool foundFile = false;
    for (const std::string& folder : folders) {
        for (const std::string& candidate : FileCandidates(file)) {
            std::string path = NativePath((folder + "/" + candidate).c_str());
            if (!FileExists(path))
                continue;
            // Separates a file that is there but will not load from one that is missing; the error
            // code at the end depends on it.
            foundFile = true;
            if (HMODULE module = Open(path, true))
                return module;
        }
    }
    // A name that gives a folder stops here, so that a library of the same name from elsewhere is
    // not loaded in its place.
    if (!hasFolder) {
        for (const std::string& candidate : FileCandidates(file)) {
            if (HMODULE module = Open(candidate, false))
                return module;
        }
    }
    // Keeps the loader's message if there was one; this text serves when no file was found to try.
    if (lastLoadError.empty())
        lastLoadError = "no file for " + text;
    SetLastError(foundFile ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR name)
{
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(name);
}

HMODULE LoadLibraryA(LPCSTR name)
{
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(Utf8ToWide(name));
}

// The file handle and the flags are ignored, so every call is a full load.
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD)
{
    return LoadLibraryW(name);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // Windows passes an ordinal as a small number in place of the name pointer, for instance 17.
    // It must be refused before anything reads it as a string.
    if (name == nullptr || reinterpret_cast<ULONG_PTR>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (const BuiltinModule* builtin = BuiltinOf(module)) {
        for (const Export& entry : builtin->exports) {
            if (std::strcmp(entry.name, name) == 0)
                return entry.address;
        }
        // Asked after the built-in exports, so a registered function cannot replace one of those.
        StandInExports& registered = RegisteredExports();
        std::lock_guard guard(registered.lock);
        const auto found = registered.byModule.find(builtin->name);
        if (found != registered.byModule.end()) {
            const auto entry = found->second.find(name);
            if (entry != found->second.end())
                return entry->second;
        }
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* handle = nullptr;
    if (module == nullptr || module == ExecutableModule()) {
        // Searches the global scope: the program and the libraries it was linked with, but not
        // those opened here with RTLD_LOCAL.
        handle = RTLD_DEFAULT;
    } else {
        LibraryState& state = State();
        std::lock_guard guard(state.lock);
        // dlsym must not be given a pointer that is not a loader handle, so just recorded handles
        // pass.
        if (state.loaded.count(reinterpret_cast<void*>(module)) == 0) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        handle = reinterpret_cast<void*>(module);
    }
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    // These are not counted, so freeing them succeeds and changes nothing.
    if (BuiltinOf(module) || module == ExecutableModule())
        return TRUE;
    void* handle = reinterpret_cast<void*>(module);
    {
        LibraryState& state = State();
        std::lock_guard guard(state.lock);
        auto found = state.loaded.find(handle);
        if (found == state.loaded.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        if (--found->second.references == 0)
            state.loaded.erase(found);
    }
    // Runs after the lock is released, because the library's destructors may call back into these
    // functions and the mutex is not recursive.
    dlclose(handle);
    return TRUE;
}

// Finds a module that is already loaded, by file name alone, and adds no reference. Names go
// through the same candidates as loading, so "foo.dll" matches a loaded "/opt/libFoo.so".
HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (name == nullptr)
        return ExecutableModule();
    std::string text = WideToUtf8(name);
    std::size_t slash = text.find_last_of("\\/");
    std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    if (const BuiltinModule* builtin = FindBuiltin(file))
        return reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(builtin));
    std::vector<std::wstring> wanted;
    for (const std::string& candidate : FileCandidates(file))
        wanted.push_back(Utf8ToWide(candidate));
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    for (const auto& [handle, module] : state.loaded) {
        std::size_t at = module.path.find_last_of('/');
        std::wstring loadedName = Utf8ToWide(at == std::string::npos ? module.path : module.path.substr(at + 1));
        for (const std::wstring& candidate : wanted) {
            if (vela_files::EqualNoCase(candidate, loadedName))
                return reinterpret_cast<HMODULE>(handle);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    return name == nullptr ? GetModuleHandleW(nullptr) : GetModuleHandleW(Utf8ToWide(name).c_str());
}

std::string LastLibraryLoadError()
{
    return lastLoadError;
}

namespace {

bool ModulePath(HMODULE module, std::string* path)
{
    if (module == nullptr || module == ExecutableModule()) {
        *path = ExecutablePath();
        return !path->empty();
    }
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    auto found = state.loaded.find(reinterpret_cast<void*>(module));
    if (found == state.loaded.end())
        return false;
    *path = found->second.path;
    return true;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::string path;
    if (!ModulePath(module, &path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::wstring wide = Utf8ToWide(path);
    if (size == 0 || buffer == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A short buffer gets a cut, terminated path and the return value equals size: a 20-character
    // path with size 10 stores 9 characters and a NUL and returns 10. A full fit returns the
    // length without the NUL.
    if (wide.size() + 1 > size) {
        std::copy_n(wide.begin(), size - 1, buffer);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (!ModulePath(module, &path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (size == 0 || buffer == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        // Lengths here are UTF-8 bytes. Whatever lies beyond the kept prefix is zeroed, which
        // supplies the NUL and leaves no old bytes in the buffer.
        std::size_t keep = Utf8PrefixLength(path, size - 1);
        std::memcpy(buffer, path.data(), keep);
        std::memset(buffer + keep, 0, size - keep);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

void RegisterStandInExport(const char* module, const char* name, FARPROC address)
{
    if (module == nullptr || name == nullptr)
        return;
    StandInExports& registered = RegisteredExports();
    std::lock_guard guard(registered.lock);
    registered.byModule[Lower(module)][name] = address;
}
