#pragma once
// Dynamic libraries over dlopen/dlsym.
//
// Where LoadLibrary looks for a name:
//  1. The platform's own stand-ins of system libraries, by name without case and with or without
//     ".dll": "ntdll" (NtQuerySystemInformation), "dbghelp" (MiniDumpWriteDump) and "user32",
//     whose functions the window system registers (RegisterStandInExport).
//  2. A name with a folder ("ocx\Panelux.ocx", "/opt/vela/libx.so") is a path of win/Files.h
//     (both separators, case-insensitive lookup), relative names against the current folder.
//  3. A bare name is looked for beside the executable first (without case), then through the
//     loader's own search path (LD_LIBRARY_PATH, the system folders).
// In 2 and 3 a name "x.dll" (or "x" without extension) also tries "libx.so" and "x.so" in the same
// place, so the program's DLL names find the shared objects this project builds.
// A module handle stays valid until FreeLibrary balanced every LoadLibrary of it.

#include "win/LastError.h"
#include "win/Types.h"

#include <string>

constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

// void(*)() rather than Windows' INT_PTR(*)(): it converts to any function type without a
// cast-function-type warning, and nobody calls it through this type.
using FARPROC = void (*)();
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
// Exports by name only; an ordinal (a "name" below 0x10000) finds nothing (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// A module already loaded, by file name without case (".dll" also finding "libx.so"); the
// executable for a null name. Does not add a reference.
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE GetModuleHandleA(LPCSTR name);

inline HMODULE LoadLibrary(LPCWSTR name) { return LoadLibraryW(name); }
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
inline HMODULE LoadLibraryEx(LPCWSTR name, HANDLE reserved, DWORD flags) { return LoadLibraryExW(name, reserved, flags); }
inline HMODULE GetModuleHandle(LPCWSTR name) { return GetModuleHandleW(name); }
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }

// Platform only: a function a stand-in module ("user32") exports, registered by the layer that
// implements it, so that GetProcAddress finds it by name.
void RegisterStandInExport(const char* module, const char* name, FARPROC address);

// Platform only: the loader's message for the last failed LoadLibrary of this thread.
std::string LastLibraryLoadError();
