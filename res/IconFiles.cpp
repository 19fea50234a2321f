/*
 * Finds the program's folder and builds image file paths from it and an id.
 */
#include "IconFiles.h"

#include "win/Files.h"
#include "win/Resources.h"
#include "win/User.h"

std::wstring ProgramFolderOfModule()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder = module;
    // Keeps the separator: C:\App\run.exe gives C:\App\. With no separator, npos + 1 wraps to 0
    // and the folder becomes empty.
    folder.erase(folder.find_last_of(L"/\\") + 1);
    return folder;
}

void RegisterIconFiles(const std::wstring& programFolder, std::span<const UINT> ids)
{
    for (UINT id : ids)
        RegisterImageResource(RT_ICON, id, programFolder + L"res/icons/" + std::to_wstring(id) + L".ico");
}

void RegisterCursorFile(const std::wstring& programFolder, UINT id)
{
    RegisterImageResource(RT_CURSOR, id, programFolder + L"res/cursors/" + std::to_wstring(id) + L".cur");
}
