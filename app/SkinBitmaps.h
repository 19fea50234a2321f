#pragma once
// The skin bitmap map: every skinned window takes its bitmaps by file name from here. The map is
// filled at start from the bitmap packs "LoginWait.ini" (rebuilt every start from the folder
// "LoginWait") and "Bmp.ini" (built from the folder "bmp" only when missing).

#include "mfc/CString.h"
#include "win/Types.h"

#include <map>
#include <mutex>
#include <vector>

struct SkinBitmapStore {
    SkinBitmapStore() = default;
    SkinBitmapStore(const SkinBitmapStore&) = delete;
    SkinBitmapStore& operator=(const SkinBitmapStore&) = delete;
    ~SkinBitmapStore();

    // The bitmap under the name; null for a name the map does not hold, or holds without a bitmap.
    HBITMAP Find(const CString& name);

    std::map<CString, HBITMAP> bitmaps;   // file name -> bitmap, null after release
    std::vector<CString> collectedFiles;  // names without folders, for the next pack
    std::mutex lock;                      // guards bitmaps for Find
};

// Appends every file under the folder (recursively, folders starting with "." skipped) whose
// name contains ".bmp".
void FindBitmapFiles(SkinBitmapStore& store, const CString& folder);

// Writes a pack of the listed files of "<program folder><source folder><name>"; a name that is
// empty or cannot be read gives an empty entry. False when the pack cannot be created.
bool PackBitmapFiles(const CString& packPath, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder);

// Takes every entry of a pack into the map; a name seen again replaces, and deletes, the earlier
// bitmap. An entry that is an uncompressed 24- or 32-bit bitmap with all its rows, as the skin
// tools write them, is read from the pack file (kept open) and decoded at the first use of its
// pixels; any other is decoded at once, so that one that does not decode is named in the log while
// the pack loads. False when the pack cannot be opened.
bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath);

// Rebuilds "LoginWait.ini" from the folder "LoginWait" and loads it.
bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store);
// Loads "Bmp.ini", building it from the folder "bmp" first when it is missing.
bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store);

// Deletes every bitmap and leaves its name with a null handle.
void ReleaseSkinBitmaps(SkinBitmapStore& store);
