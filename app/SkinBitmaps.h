#pragma once
// The skin bitmap map: every skinned window takes its bitmaps by file name from here. The map is
// filled at start from the bitmap packs "LoginWait.ini" (rebuilt every start from the folder
// "LoginWait") and "Bmp.ini" (built from the folder "bmp" only when missing). A pack that is to be
// built is written once the main window is on screen with its first device list, or at the end of
// a run that never got there (WritePendingPacks); until then the map reads the folder's files
// themselves, each at the first Find of its name.

#include "mfc/CString.h"
#include "win/Types.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A file of a folder whose bitmap is made at the first Find of its name: a first start lists
// hundreds of them before the login dialog, which uses few.
struct UnreadSkinFile {
    CString path;
    std::string nativePath;  // as the folder's walk spelled it
    CString packPath;        // under which a file that does not decode is named in the log
};

// A pack to be written from the files of a folder of the program folder.
struct PendingBitmapPack {
    CString packPath;
    std::vector<CString> names;
    CString programFolder;
    CString sourceFolder;
};

struct SkinBitmapStore {
    SkinBitmapStore() = default;
    SkinBitmapStore(const SkinBitmapStore&) = delete;
    SkinBitmapStore& operator=(const SkinBitmapStore&) = delete;
    ~SkinBitmapStore();

    // The bitmap under the name; null for a name the map does not hold, or holds without a bitmap.
    // A name whose file is not read yet has it read now.
    HBITMAP Find(const CString& name);

    std::map<CString, HBITMAP> bitmaps;           // file name -> bitmap, null after release or while unread
    std::map<CString, UnreadSkinFile> unread;     // names in bitmaps whose files Find reads
    std::vector<CString> collectedFiles;          // names without folders, for the next pack
    std::mutex lock;                              // guards bitmaps and unread
    std::vector<PendingBitmapPack> pendingPacks;  // GUI thread only
    std::thread packWriter;                       // writes what pendingPacks held; joined by the destructor
};

// Appends every file under the folder (recursively, folders starting with "." skipped) whose
// name contains ".bmp".
void FindBitmapFiles(SkinBitmapStore& store, const CString& folder);

// Writes a pack of the listed files of "<program folder><source folder><name>"; a name that is
// empty or cannot be read gives an empty entry. False, with the old pack kept, when the pack or one
// of its entries cannot be written.
bool PackBitmapFiles(const CString& packPath, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder);

// Takes every entry of a pack into the map; a name seen again replaces, and deletes, the earlier
// bitmap. An entry that is an uncompressed 24- or 32-bit bitmap with all its rows, as the skin
// tools write them, is read from the pack file (kept open) and decoded at the first use of its
// pixels; any other is decoded at once, so that one that does not decode is named in the log while
// the pack loads. False when the pack cannot be opened or is damaged part way.
bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath);

// Takes the listed files of "<program folder><source folder>" into the map as a pack of them
// would give them: a name that is empty or not a file there becomes an empty entry. A file there is
// read at the first Find of its name: an uncompressed 24- or 32-bit bitmap then gives its size and
// is read again at the first use of its pixels, any other is decoded at once, and one that does not
// decode is named in the log under packPath; one that cannot be opened leaves its name without a
// bitmap.
void LoadBitmapFiles(SkinBitmapStore& store, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder, const CString& packPath);

// Takes the folder "LoginWait" into the map and leaves "LoginWait.ini" to be rebuilt from it.
bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store);
// Loads "Bmp.ini"; when it is missing or damaged, takes the folder "bmp" into the map and leaves
// the pack to be built from it.
bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store);

// Moves every bitmap of `from`, and the packs it left to write, into `into`, as loading `from`'s
// folder into `into` would have: a name `into` holds already takes `from`'s bitmap. For a folder
// loaded on another thread into a store of its own while `into` serves the splash.
void TakeSkinBitmaps(SkinBitmapStore& into, SkinBitmapStore& from);

// Writes the packs the loads left, in their order, on a worker thread: packing the 70 MB skin
// folder was most of the first start before the login dialog. The store waits for it when it ends.
void WritePendingPacks(SkinBitmapStore& store);
// Waits until the packs started by WritePendingPacks are written.
void WaitForPendingPacks(SkinBitmapStore& store);

// Deletes every bitmap and leaves its name with a null handle.
void ReleaseSkinBitmaps(SkinBitmapStore& store);
