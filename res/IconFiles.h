#pragma once
// The icon files of the program folder, registered by id, as every group of resources needs them.

#include "win/Types.h"

#include <span>
#include <string>

// The folder of the running program, ending in a separator.
std::wstring ProgramFolderOfModule();

// Registers res/icons/<id>.ico of the folder as the icon resource of each id.
void RegisterIconFiles(const std::wstring& programFolder, std::span<const UINT> ids);
