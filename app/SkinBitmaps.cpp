#include "SkinBitmaps.h"

#include "BitmapPackFile.h"
#include "DisplayFileLog.h"
#include "cximage/ximage.h"

#include "win/Files.h"
#include "win/Gdi.h"
#include "win/Utf.h"

#include <string>

namespace {

// Deep enough for any skin folder, and an end to loops through linked folders.
constexpr int kMaxFolderDepth = 16;

void FindIn(SkinBitmapStore& store, const CString& folder, int depth)
{
    if (depth > kMaxFolderDepth)
        return;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(folder + L"\\*.*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (!name.IsEmpty() && name[0] != L'.')
                FindIn(store, folder + L"\\" + name, depth + 1);
        } else if (name.Find(L".bmp") >= 0) {
            store.collectedFiles.push_back(name);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // An entry's length is a signed 32-bit number.
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= 0x7FFFFFFFu;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

} // namespace

SkinBitmapStore::~SkinBitmapStore()
{
    ReleaseSkinBitmaps(*this);
}

void FindBitmapFiles(SkinBitmapStore& store, const CString& folder)
{
    FindIn(store, folder, 0);
}

bool PackBitmapFiles(const CString& packPath, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder)
{
    CBitmapPackFile pack;
    if (!pack.Open(packPath, FALSE))
        return false;
    for (const CString& name : names) {
        std::string bytes;
        const std::string narrow = WideToUtf8(name.GetString());
        if (name.IsEmpty() || !ReadWholeFile(programFolder + sourceFolder + name, bytes)) {
            pack.WriteEntry(nullptr, 0, nullptr, 0);
            continue;
        }
        pack.WriteEntry(narrow.c_str(), static_cast<int>(narrow.size() + 1), bytes.data(), static_cast<int>(bytes.size()));
    }
    return true;
}

bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath)
{
    CBitmapPackFile pack;
    if (!pack.Open(packPath, TRUE)) {
        LogUnreadableDisplayFile(packPath);
        return false;
    }
    int nameLength = 0;
    int dataLength = 0;
    const char* name = nullptr;
    const BYTE* data = nullptr;
    while (pack.ReadNextEntry(nameLength, dataLength, name, data)) {
        CxImage image(data, static_cast<DWORD>(dataLength), CXIMAGE_FORMAT_BMP);
        HBITMAP bitmap = image.MakeBitmap(nullptr);
        const std::wstring wide = Utf8ToWide(name);
        // An empty entry stands for a file that could not be packed; it has no name to tell.
        if (bitmap == nullptr && !wide.empty())
            LogUnparsableDisplayKey(packPath, CString(wide.c_str(), static_cast<int>(wide.size() > 1024 ? 1024 : wide.size())));
        const CString key(wide.c_str(), static_cast<int>(wide.size() > 1024 ? 1024 : wide.size()));
        HBITMAP& slot = store.bitmaps[key];
        // A name met again replaces its bitmap; the earlier one would otherwise leak.
        if (slot != nullptr && slot != bitmap)
            DeleteObject(slot);
        slot = bitmap;
    }
    if (!pack.AtEnd())
        LogUnreadableDisplayFile(packPath);
    return true;
}

bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store)
{
    const CString pack = programFolder + L"LoginWait.ini";
    DeleteFileW(pack);
    // Each pack lists only the files of its own folder.
    store.collectedFiles.clear();
    FindBitmapFiles(store, programFolder + L"LoginWait");
    PackBitmapFiles(pack, store.collectedFiles, programFolder, L"LoginWait\\");
    return LoadBitmapPack(store, pack);
}

bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store)
{
    const CString pack = programFolder + L"Bmp.ini";
    HANDLE existing = CreateFileW(pack, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        CloseHandle(existing);
    } else {
        store.collectedFiles.clear();
        FindBitmapFiles(store, programFolder + L"bmp");
        PackBitmapFiles(pack, store.collectedFiles, programFolder, L"bmp\\");
    }
    return LoadBitmapPack(store, pack);
}

void ReleaseSkinBitmaps(SkinBitmapStore& store)
{
    for (auto& [name, bitmap] : store.bitmaps) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
}
