#include "SkinBitmaps.h"

#include "BitmapPackFile.h"
#include "DisplayFileLog.h"

#include "win/Files.h"
#include "win/Gdi.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deep enough for any skin folder, and an end to loops through linked folders.
constexpr int kMaxFolderDepth = 16;

// Each name found goes to collectedFiles and, when given, whether it is one of the folder's own
// files that a pack entry can take to here: the walk has looked at each already.
void FindIn(SkinBitmapStore& store, const CString& folder, int depth, std::vector<bool>* here)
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
                FindIn(store, folder + L"\\" + name, depth + 1, here);
        } else if (name.Find(L".bmp") >= 0) {
            store.collectedFiles.push_back(name);
            // An entry's length is a signed 32-bit number.
            if (here != nullptr)
                here->push_back(depth == 0 && found.nFileSizeHigh == 0 && found.nFileSizeLow <= 0x7FFFFFFFu);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Reads the first most bytes of a file, all of a shorter one, into the memory memoryFor(the file's
// length) gives. False for a file that cannot be read or is longer than an entry may be.
template <typename MemoryFor>
bool ReadFileInto(const CString& path, DWORD most, MemoryFor memoryFor)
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
        void* into = memoryFor(size);
        const DWORD wanted = size < most ? size : most;
        DWORD read = 0;
        ok = wanted == 0 || (ReadFile(file, into, wanted, &read, nullptr) && read == wanted);
    }
    CloseHandle(file);
    return ok;
}

constexpr DWORD kWholeFile = 0x7FFFFFFFu;

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    return ReadFileInto(path, kWholeFile, [&bytes](DWORD size) {
        bytes.resize(size);
        return bytes.data();
    });
}

// The bytes of one entry decoded at the first use of its pixels, read into memory the thread keeps:
// the main window takes hundreds of them one after another, and fresh memory for each cost a page
// fault for each of its pages.
std::vector<BYTE>& EntryBuffer(std::size_t length)
{
    thread_local std::vector<BYTE> buffer;
    if (buffer.size() < length)
        buffer.resize(length);
    return buffer;
}

// A whole file into EntryBuffer; its length in length.
bool ReadWholeFileIntoEntryBuffer(const CString& path, DWORD& length)
{
    return ReadFileInto(path, kWholeFile, [&length](DWORD size) {
        length = size;
        return EntryBuffer(size).data();
    });
}

std::uint32_t Read32(const BYTE* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;

// The size of an uncompressed 24- or 32-bit bitmap file with an info header, of a sane size and
// with every row there: such a file decodes whatever its pixels are, so its decoding can wait.
// Nothing for any other. header holds the file's first headerLength bytes of its length.
std::optional<SIZE> AlwaysDecodableSize(const BYTE* header, std::size_t headerLength, std::uint64_t length)
{
    if (header == nullptr || headerLength < kFileHeader + kInfoHeader || length < headerLength || header[0] != 'B' ||
        header[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelsAt = Read32(header + 10);
    const std::uint32_t headerSize = Read32(header + 14);
    const auto width = static_cast<std::int32_t>(Read32(header + 18));
    const auto height = static_cast<std::int32_t>(Read32(header + 22));
    const unsigned planes = header[26] | header[27] << 8;
    const unsigned bitsPerPixel = header[28] | header[29] << 8;
    const std::uint32_t compression = Read32(header + 30);
    if (headerSize != kInfoHeader || planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32) || compression != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return std::nullopt;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t needed =
        stride * static_cast<std::uint64_t>(height - 1) + static_cast<std::uint64_t>(width) * bitsPerPixel / 8;
    if (pixelsAt < kFileHeader + kInfoHeader || pixelsAt > length || needed > length - pixelsAt)
        return std::nullopt;
    return SIZE{width, height};
}

HBITMAP DecodeEntry(const BYTE* data, DWORD length, const CString& packPath, const CString& key)
{
    // Decoded straight into the bitmap's own pixels: through the image library each skin picture
    // was zeroed and copied three times over, a fifth of the start.
    HBITMAP bitmap = LoadBitmapFromMemory(data, length);
    // An empty entry stands for a file that could not be packed; it has no name to tell.
    if (bitmap == nullptr && !key.IsEmpty())
        LogUnparsableDisplayKey(packPath, key);
    return bitmap;
}

// An open pack file that entries are read from when their pixels are first used.
struct SkinPackSource {
    SkinPackSource(const CString& packPath, HANDLE opened) : path(packPath), file(opened) {}
    SkinPackSource(const SkinPackSource&) = delete;
    SkinPackSource& operator=(const SkinPackSource&) = delete;
    ~SkinPackSource() { CloseHandle(file); }

    // False when the file no longer holds the entry (it was cut short since it was loaded).
    bool Read(DWORD offset, DWORD length, BYTE* into) const
    {
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        DWORD read = 0;
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, into, length, &read, nullptr) &&
               read == length;
    }

    const CString path;
    const HANDLE file;
};

// Under the store's lock.
void Keep(SkinBitmapStore& store, const CString& key, HBITMAP bitmap)
{
    HBITMAP& slot = store.bitmaps[key];
    // A name met again replaces its bitmap; the earlier one would otherwise leak.
    if (slot != nullptr && slot != bitmap)
        DeleteObject(slot);
    slot = bitmap;
    store.unread.erase(key);
}

// A file's length and its first bytes, enough for AlwaysDecodableSize.
bool ReadFileHeader(const CString& path, BYTE (&header)[kFileHeader + kInfoHeader], std::size_t& headerLength,
                    std::uint64_t& length)
{
    return ReadFileInto(path, sizeof header, [&](DWORD size) {
        length = size;
        headerLength = size < sizeof header ? size : sizeof header;
        return header;
    });
}

// The same for a name the folder's walk gave, so spelled as on the disk: the main window reads
// hundreds of them, and this is an open, a stat and one read each, where a file handle also looks
// the path up and registers itself. A name not there as spelled is looked up without case as before.
bool ReadListedFileHeader(const UnreadSkinFile& file, BYTE (&header)[kFileHeader + kInfoHeader],
                          std::size_t& headerLength, std::uint64_t& length)
{
    const int fd = ::open(file.nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT && ReadFileHeader(file.path, header, headerLength, length);
    struct stat status;
    // An entry's length is a signed 32-bit number.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= 0x7FFFFFFF;
    if (ok) {
        length = static_cast<std::uint64_t>(status.st_size);
        headerLength = length < sizeof header ? static_cast<std::size_t>(length) : sizeof header;
        ok = headerLength == 0 || ::pread(fd, header, headerLength, 0) == static_cast<ssize_t>(headerLength);
    }
    ::close(fd);
    return ok;
}

// The bitmap of a folder's file, as its pack entry would give it; nothing for a file that cannot
// be read, which the pack holds as an empty entry.
std::optional<HBITMAP> ReadListedBitmap(const CString& key, const UnreadSkinFile& file)
{
    BYTE header[kFileHeader + kInfoHeader];
    std::size_t headerLength = 0;
    std::uint64_t length = 0;
    if (!ReadListedFileHeader(file, header, headerLength, length))
        return std::nullopt;
    if (const std::optional<SIZE> size = AlwaysDecodableSize(header, headerLength, length)) {
        return CreateDeferredBitmap(size->cx, size->cy, [path = file.path, packPath = file.packPath, key]() -> HBITMAP {
            DWORD length = 0;
            if (!ReadWholeFileIntoEntryBuffer(path, length)) {
                LogUnreadableDisplayFile(path);
                return nullptr;
            }
            return DecodeEntry(EntryBuffer(length).data(), length, packPath, key);
        });
    }
    std::string bytes;
    if (!ReadWholeFile(file.path, bytes))
        return std::nullopt;
    return DecodeEntry(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), file.packPath,
                       key);
}

// Whether the folder holds a file of the name that a pack entry can take, looked at without
// opening it.
bool IsListedFile(int folder, const std::string& name)
{
    struct stat status;
    // An entry's length is a signed 32-bit number.
    return folder >= 0 && ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode) &&
           status.st_size <= 0x7FFFFFFF;
}

// LoadBitmapFiles for names of which here tells those there as spelled, read at their first Find.
void TakeListedFiles(SkinBitmapStore& store, const std::vector<CString>& names, const std::vector<bool>& here,
                     const CString& programFolder, const CString& sourceFolder, const CString& packPath)
{
    std::string nativeFolder = NativePath(programFolder + sourceFolder);
    if (!nativeFolder.empty() && nativeFolder.back() != '/')
        nativeFolder += '/';
    std::lock_guard guard(store.lock);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const CString& name = names[i];
        if (name.IsEmpty()) {
            Keep(store, CString(), nullptr);
            continue;
        }
        const CString key(name.GetString(), name.GetLength() > 1024 ? 1024 : name.GetLength());
        UnreadSkinFile file{programFolder + sourceFolder + name, nativeFolder + WideToUtf8(name.GetString()), packPath};
        if (i < here.size() && here[i]) {
            Keep(store, key, nullptr);
            store.unread.insert_or_assign(key, std::move(file));
            continue;
        }
        // Not there as spelled: read now, so that a name found only without case, or not at all,
        // takes the entry its pack would give it.
        const std::optional<HBITMAP> bitmap = ReadListedBitmap(key, file);
        Keep(store, bitmap ? key : CString(), bitmap.value_or(nullptr));
    }
}

void AddPendingPack(SkinBitmapStore& store, const CString& pack, const CString& programFolder,
                    const CString& sourceFolder)
{
    store.pendingPacks.push_back(PendingBitmapPack{pack, store.collectedFiles, programFolder, sourceFolder});
}

}  // namespace

SkinBitmapStore::~SkinBitmapStore()
{
    WaitForPendingPacks(*this);
    ReleaseSkinBitmaps(*this);
}

HBITMAP SkinBitmapStore::Find(const CString& name)
{
    std::lock_guard guard(lock);
    const auto found = bitmaps.find(name);
    if (found == bitmaps.end())
        return nullptr;
    if (const auto file = found->second == nullptr ? unread.find(name) : unread.end(); file != unread.end()) {
        // Listed as a file that was there: one that cannot be read now keeps its name, without a bitmap.
        found->second = ReadListedBitmap(name, file->second).value_or(nullptr);
        unread.erase(file);
    }
    return found->second;
}

void FindBitmapFiles(SkinBitmapStore& store, const CString& folder)
{
    FindIn(store, folder, 0, nullptr);
}

bool PackBitmapFiles(const CString& packPath, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder)
{
    CBitmapPackFile pack;
    if (!pack.Open(packPath, FALSE))
        return false;
    // One buffer for every file: fresh memory for each would cost the first start a page fault
    // for every page of every bitmap.
    std::string bytes;
    for (const CString& name : names) {
        const std::string narrow = WideToUtf8(name.GetString());
        const bool read = !name.IsEmpty() && ReadWholeFile(programFolder + sourceFolder + name, bytes);
        // A pack without one of its entries would give the next start fewer bitmaps than the folder
        // holds: an entry that cannot be written fails the whole pack, and the old one stays.
        const BOOL written = read ? pack.WriteEntry(narrow.c_str(), static_cast<int>(narrow.size() + 1), bytes.data(),
                                                    static_cast<int>(bytes.size()))
                                  : pack.WriteEntry(nullptr, 0, nullptr, 0);
        if (!written) {
            pack.Abandon();
            std::fprintf(stderr, "OVS200: the bitmap pack %s cannot be written\n",
                         NativePath(packPath.GetString()).c_str());
            return false;
        }
    }
    return pack.Close() != FALSE;
}

bool LoadBitmapPack(SkinBitmapStore& store, const CString& packPath)
{
    CBitmapPackFile pack;
    if (!pack.Open(packPath, TRUE)) {
        LogUnreadableDisplayFile(packPath);
        return false;
    }
    // The entries left for later are read from a handle of their own, which keeps the pack's data
    // even when the file is deleted meanwhile.
    std::shared_ptr<SkinPackSource> source;
    int nameLength = 0;
    int dataLength = 0;
    const char* name = nullptr;
    const BYTE* data = nullptr;
    std::lock_guard guard(store.lock);
    while (pack.ReadNextEntry(nameLength, dataLength, name, data)) {
        const std::wstring wide = Utf8ToWide(name);
        const CString key(wide.c_str(), static_cast<int>(wide.size() > 1024 ? 1024 : wide.size()));
        const std::optional<SIZE> size =
            !key.IsEmpty() && dataLength > 0
                ? AlwaysDecodableSize(data, std::min<std::size_t>(dataLength, kFileHeader + kInfoHeader), dataLength)
                : std::nullopt;
        if (size && source == nullptr) {
            HANDLE file = CreateFileW(packPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                source = std::make_shared<SkinPackSource>(packPath, file);
        }
        HBITMAP bitmap = nullptr;
        if (size && source != nullptr) {
            // Read and decoded at the first use of its pixels, most never: skin bitmaps are taken
            // at start by windows that are never shown, or not before the login.
            const DWORD offset = pack.OffsetOf(data);
            const auto length = static_cast<DWORD>(dataLength);
            bitmap = CreateDeferredBitmap(size->cx, size->cy, [source, offset, length, key]() -> HBITMAP {
                BYTE* bytes = EntryBuffer(length).data();
                if (!source->Read(offset, length, bytes)) {
                    LogUnreadableDisplayFile(source->path);
                    return nullptr;
                }
                return DecodeEntry(bytes, length, source->path, key);
            });
        } else {
            bitmap = DecodeEntry(data, static_cast<DWORD>(dataLength), packPath, key);
        }
        Keep(store, key, bitmap);
    }
    if (!pack.AtEnd()) {
        LogUnreadableDisplayFile(packPath);
        return false;
    }
    return true;
}

void LoadBitmapFiles(SkinBitmapStore& store, const std::vector<CString>& names, const CString& programFolder,
                     const CString& sourceFolder, const CString& packPath)
{
    const int folder = ::open(NativePath(programFolder + sourceFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<bool> here;
    for (const CString& name : names)
        here.push_back(IsListedFile(folder, WideToUtf8(name.GetString())));
    if (folder >= 0)
        ::close(folder);
    TakeListedFiles(store, names, here, programFolder, sourceFolder, packPath);
}

bool LoadSplashBitmaps(const CString& programFolder, SkinBitmapStore& store)
{
    const CString pack = programFolder + L"LoginWait.ini";
    DeleteFileW(pack);
    // Each pack lists only the files of its own folder.
    store.collectedFiles.clear();
    std::vector<bool> here;
    FindIn(store, programFolder + L"LoginWait", 0, &here);
    TakeListedFiles(store, store.collectedFiles, here, programFolder, L"LoginWait\\", pack);
    AddPendingPack(store, pack, programFolder, L"LoginWait\\");
    return true;
}

bool LoadSkinBitmaps(const CString& programFolder, SkinBitmapStore& store)
{
    const CString pack = programFolder + L"Bmp.ini";
    HANDLE existing = CreateFileW(pack, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        CloseHandle(existing);
        // A damaged pack is rebuilt from the folder, as the splash's is at every start; what was
        // read of it before the damage is dropped with it.
        SkinBitmapStore packed;
        if (LoadBitmapPack(packed, pack)) {
            TakeSkinBitmaps(store, packed);
            return true;
        }
        DeleteFileW(pack);
    }
    store.collectedFiles.clear();
    std::vector<bool> here;
    FindIn(store, programFolder + L"bmp", 0, &here);
    TakeListedFiles(store, store.collectedFiles, here, programFolder, L"bmp\\", pack);
    AddPendingPack(store, pack, programFolder, L"bmp\\");
    return true;
}

void TakeSkinBitmaps(SkinBitmapStore& into, SkinBitmapStore& from)
{
    std::scoped_lock guard(into.lock, from.lock);
    for (auto& [name, bitmap] : from.bitmaps)
        Keep(into, name, std::exchange(bitmap, nullptr));
    from.bitmaps.clear();
    // Keep has taken every name of from out of into.unread.
    into.unread.merge(from.unread);
    from.unread.clear();
    std::move(from.pendingPacks.begin(), from.pendingPacks.end(), std::back_inserter(into.pendingPacks));
    from.pendingPacks.clear();
}

void WritePendingPacks(SkinBitmapStore& store)
{
    if (store.pendingPacks.empty())
        return;
    WaitForPendingPacks(store);
    store.packWriter = std::thread([packs = std::exchange(store.pendingPacks, {})] {
        // Behind the windows being made and the login: the packs only serve the next start.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        for (const PendingBitmapPack& pack : packs)
            PackBitmapFiles(pack.packPath, pack.names, pack.programFolder, pack.sourceFolder);
    });
}

void WaitForPendingPacks(SkinBitmapStore& store)
{
    if (store.packWriter.joinable())
        store.packWriter.join();
}

void ReleaseSkinBitmaps(SkinBitmapStore& store)
{
    std::lock_guard guard(store.lock);
    for (auto& [name, bitmap] : store.bitmaps) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
    store.unread.clear();
}
