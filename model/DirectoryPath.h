#pragma once

// Creates every missing folder of an absolute path ("X:\..." or "/..."; '\' and '/' both separate).
// A last part holding a "." is a file name and is not created. False for a path without a drive
// or root, or when a creation fails.
bool CreateDirectoryPath(const wchar_t* path);
