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
