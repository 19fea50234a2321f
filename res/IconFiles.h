#pragma once
// The icon files of the program folder, registered by id, as every group of resources needs them.

#include "win/Types.h"

#include <span>
#include <string>

// The folder of the running program, ending in a separator.
std::wstring ProgramFolderOfModule();

// Registers res/icons/<id>.ico of the folder as the icon resource of each id.
void RegisterIconFiles(const std::wstring& programFolder, std::span<const UINT> ids);

// The region-zoom cursor, a magnifier, of the main view and the playback page.
constexpr UINT IDC_ZOOM_CURSOR_FILE = 318;

// Registers res/cursors/<id>.cur of the folder as the cursor resource of the id.
void RegisterCursorFile(const std::wstring& programFolder, UINT id);
