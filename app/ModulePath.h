#pragma once
// The program file's path, split once; every program file is found relative to its folder.

#include "mfc/CString.h"
#include "win/Types.h"

struct tagModulePath {
    CString fullPath;
    CString folder;     // drive and directory, ending with a separator
    CString drive;      // empty on this platform
    CString directory;  // beginning and ending with a separator
    CString fileName;   // without extension
    CString extension;  // with its leading dot
};

// Filled from the program file on the first call; later calls return the same record whatever
// module they name.
tagModulePath GetModulePathInfo(HMODULE module = nullptr);

// The split of one full path, as GetModulePathInfo stores it.
tagModulePath SplitModulePath(const wchar_t* fullPath);

// Creates every missing folder of an absolute path ("X:\..." or "/..."; '\' and '/' both separate).
// A last part holding a "." is a file name and is not created. False for a path without a drive
// or root, or when a creation fails.
bool CreateDirectoryPath(const wchar_t* path);
