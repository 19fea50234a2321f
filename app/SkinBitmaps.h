#pragma once
// The skin bitmap map: every skinned window takes its bitmaps by file name from here. The map is
// filled at start from the bitmap packs "LoginWait.ini" (rebuilt every start from the folder
// "LoginWait") and "Bmp.ini" (built from the folder "bmp" only when missing).

#include "mfc/CString.h"
#include "win/Types.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// An open pack file that the entries not decoded yet are read from.
struct SkinPackSource;

// Where an entry that is not decoded yet lies in its pack.
struct PackedSkinBitmap {
    std::shared_ptr<SkinPackSource> pack;
    DWORD offset = 0;
    DWORD length = 0;
};

struct SkinBitmapStore {
    SkinBitmapStore() = default;
    SkinBitmapStore(const SkinBitmapStore&) = delete;
    SkinBitmapStore& operator=(const SkinBitmapStore&) = delete;
    ~SkinBitmapStore();

    // The bitmap under the name, decoded from its pack at the first look-up; null for a name the
    // map does not hold, or holds without a bitmap.
    HBITMAP Find(const CString& name);

    // File name -> bitmap, null after release. A name whose entry is kept in `undecoded` holds
    // null here until it is first looked up.
    std::map<CString, HBITMAP> bitmaps;
    // The entries of the kind that always decodes, not looked up yet: most skin bitmaps are made
    // at start for windows that are never shown, and decoding them all would cost the start its
    // memory and time.
    std::map<CString, PackedSkinBitmap> undecoded;
    std::vector<CString> collectedFiles;  // names without folders, for the next pack
    std::mutex lock;                      // guards bitmaps and undecoded for Find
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
// tools write them, is decoded at its first look-up (from the pack file, kept open); any other is
// decoded at once, so that one that does not decode is named in the log while the pack loads.
// False when the pack cannot be opened.
bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath);

// Rebuilds "LoginWait.ini" from the folder "LoginWait" and loads it.
bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store);
// Loads "Bmp.ini", building it from the folder "bmp" first when it is missing.
bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store);

// Deletes every bitmap and leaves its name with a null handle, also the names not decoded yet.
void ReleaseSkinBitmaps(SkinBitmapStore& store);
