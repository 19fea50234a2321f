#pragma once
// The skin bitmap map: every skinned window takes its bitmaps by file name from here. The map is
// filled at start from the bitmap packs "LoginWait.ini" (rebuilt every start from the folder
// "LoginWait") and "Bmp.ini" (built from the folder "bmp" only when missing).

#include "mfc/CString.h"
#include "win/Types.h"

#include <map>
#include <vector>

struct SkinBitmapStore {
    ~SkinBitmapStore();

    std::map<CString, HBITMAP> bitmaps;   // file name -> bitmap, null after release
    std::vector<CString> collectedFiles;  // names without folders, for the next pack
};

// Appends every file under the folder (recursively, folders starting with "." skipped) whose
// name contains ".bmp".
void FindBitmapFiles(SkinBitmapStore& store, const CString& folder);

// Writes a pack of the listed files of "<program folder><source folder><name>"; a name that is
// empty or cannot be read gives an empty entry. False when the pack cannot be created.
bool PackBitmapFiles(const CString& packPath, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder);

// Decodes every entry of a pack into the map; a name seen again replaces, and deletes, the earlier
// bitmap. False when the pack cannot be opened.
bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath);

// Rebuilds "LoginWait.ini" from the folder "LoginWait" and loads it.
bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store);
// Loads "Bmp.ini", building it from the folder "bmp" first when it is missing.
bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store);

// Deletes every bitmap and leaves its name with a null handle.
void ReleaseSkinBitmaps(SkinBitmapStore& store);
