#pragma once
// The skin bitmaps the build draws into the program folder, for the tests of every window that
// draws with them; the test target names the folder (VELA_PROGRAM_DIR).

#include <map>
#include <string>

#include "mfc/CString.h"
#include "win/Gdi.h"

// Loaded by name on first use and kept, as the program's skin keeps them.
inline HBITMAP ProgramSkinBitmap(const CString& name)
{
    static std::map<std::wstring, HBITMAP> loaded;
    auto found = loaded.find(name.GetString());
    if (found != loaded.end())
        return found->second;
    const std::wstring path = std::wstring(VELA_PROGRAM_DIR L"/bmp/") + name.GetString();
    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    loaded[name.GetString()] = bitmap;
    return bitmap;
}
