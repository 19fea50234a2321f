#include "win/Profile.h"

#include "FilesInternal.h"
#include "win/FileSignature.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using vela_files::FoldCase;
using vela_files::IsReadOnly;
using vela_files::NormalisePath;
using vela_files::SetLastErrorFromErrno;

namespace {

// INI files bigger than this are not read: no real one comes near it, and a stray huge file
// must not exhaust memory.
constexpr off_t kMaxProfileBytes = 64 * 1024 * 1024;

std::wstring Fold(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = FoldCase(c);
    return out;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::wstring_view Unquote(std::wstring_view text)
{
    if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

struct Line {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string raw;      // the line as stored, without its line ending
    std::wstring name;    // section or key name
    std::wstring entry;   // a key line trimmed, quotes kept: what section listings show
    std::wstring value;   // a key's value, trimmed and unquoted
    bool hasValue = false; // a line without '=' reads as empty but is left out of key lists
};

struct SectionIndex {
    std::wstring name;
    std::size_t header = 0;
    std::size_t end = 0; // one past the section's last line
    std::unordered_map<std::wstring, std::size_t> keys; // folded name -> first line holding it
    std::vector<std::size_t> keyLines;
};

struct Document {
    std::vector<Line> lines;
    bool crlf = true;
    bool utf8Bom = false;
    std::vector<SectionIndex> sections;
    std::unordered_map<std::wstring, std::size_t> sectionByName; // folded -> first section

    const SectionIndex* FindSection(std::wstring_view name) const
    {
        auto found = sectionByName.find(Fold(name));
        return found == sectionByName.end() ? nullptr : &sections[found->second];
    }

    const Line* FindKey(std::wstring_view section, std::wstring_view key) const
    {
        const SectionIndex* index = FindSection(section);
        if (!index)
            return nullptr;
        auto found = index->keys.find(Fold(key));
        return found == index->keys.end() ? nullptr : &lines[found->second];
    }

    void Reindex()
    {
        sections.clear();
        sectionByName.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == Line::Kind::Section) {
                if (!sections.empty())
                    sections.back().end = i;
                SectionIndex index;
                index.name = line.name;
                index.header = i;
                index.end = lines.size();
                sections.push_back(std::move(index));
                sectionByName.emplace(Fold(line.name), sections.size() - 1);
            } else if (line.kind == Line::Kind::Key && !sections.empty()) {
                SectionIndex& index = sections.back();
                index.keys.emplace(Fold(line.name), i);
                index.keyLines.push_back(i);
            }
        }
    }
};

Line ParseLine(std::string raw, bool inSection)
{
    Line line;
    std::wstring wide = Utf8ToWide(raw);
    line.raw = std::move(raw);
    std::wstring_view text = Trim(wide);
    if (text.empty() || text.front() == L';')
        return line;
    if (text.front() == L'[') {
        std::wstring_view name = text.substr(1);
        std::size_t close = name.find(L']');
        if (close != std::wstring_view::npos)
            name = name.substr(0, close);
        line.kind = Line::Kind::Section;
        line.name = Trim(name);
        return line;
    }
    if (!inSection)
        return line;
    line.kind = Line::Kind::Key;
    line.entry = text;
    std::size_t equals = text.find(L'=');
    if (equals == std::wstring_view::npos) {
        line.name = text;
    } else {
        line.name = Trim(text.substr(0, equals));
        line.value = Unquote(Trim(text.substr(equals + 1)));
        line.hasValue = true;
    }
    return line;
}

Line MakeLine(std::string raw, bool inSection)
{
    return ParseLine(std::move(raw), inSection);
}

// onlySection (folded), when given, ends the parse at the next section after the first one of that
// name: a later section of the same name is never read, so what the section holds is unchanged,
// and a caller after one small section does not pay for the whole file. *whole says whether the
// parse reached the file's end.
std::shared_ptr<Document> ParseDocument(const std::string& bytes, std::wstring_view onlySection = {},
                                        bool* whole = nullptr)
{
    auto document = std::make_shared<Document>();
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units((bytes.size() - 2) / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                             (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        text = WideToUtf8(Utf16ToWide(units));
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
               static_cast<unsigned char>(bytes[1]) == 0xFF) {
        std::u16string units((bytes.size() - 2) / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>((static_cast<unsigned char>(bytes[2 + 2 * i]) << 8) |
                                             static_cast<unsigned char>(bytes[3 + 2 * i]));
        text = WideToUtf8(Utf16ToWide(units));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        document->utf8Bom = true;
        text = bytes.substr(3);
    } else {
        text = bytes;
    }
    std::size_t firstNewline = text.find('\n');
    document->crlf = firstNewline == std::string::npos || (firstNewline > 0 && text[firstNewline - 1] == '\r');
    bool inSection = false;
    bool inOnlySection = false;
    std::size_t pos = 0;
    // A line ends in CR LF, LF or a bare CR, as files edited by hand on any system do.
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        Line line = ParseLine(text.substr(pos, end - pos), inSection);
        if (line.kind == Line::Kind::Section && !onlySection.empty()) {
            if (inOnlySection)
                break;
            inOnlySection = Fold(line.name) == onlySection;
        }
        inSection = inSection || line.kind == Line::Kind::Section;
        document->lines.push_back(std::move(line));
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    if (whole != nullptr)
        *whole = pos >= text.size();
    document->Reindex();
    return document;
}

struct CacheEntry {
    FileSignature signature;
    std::shared_ptr<Document> document;
};

struct ProfileState {
    std::mutex lock;
    std::map<std::string, CacheEntry> cache; // guarded by lock
    std::atomic<unsigned long> writes{0};
};

ProfileState& State()
{
    static ProfileState* state = new ProfileState;
    return *state;
}

std::string ProfileFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::string(config) + "/vela";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.config/vela";
    return "/tmp/vela";
}

bool HasFolder(std::wstring_view name)
{
    return name.find_first_of(L"\\/") != std::wstring_view::npos || (name.size() >= 2 && name[1] == L':');
}

// Follows a symbolic link, so a write replaces the file it points at rather than the link.
std::string RealTarget(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

// The file's parsed form; an empty document when the file is missing or unreadable (found false).
// With onlySection (folded), a file not in the cache is parsed only as far as ParseDocument says;
// such a part is not kept. Caller holds the state's lock.
std::shared_ptr<Document> Load(const std::string& path, bool* found, std::wstring_view onlySection = {})
{
    ProfileState& state = State();
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxProfileBytes) {
        state.cache.erase(path);
        *found = false;
        return std::make_shared<Document>();
    }
    FileSignature signature = FileSignature::Of(status);
    auto cached = state.cache.find(path);
    if (cached != state.cache.end() && cached->second.signature == signature) {
        *found = true;
        return cached->second.document;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *found = false;
        return std::make_shared<Document>();
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || static_cast<off_t>(bytes.size() + got) > kMaxProfileBytes)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    // Signature taken from the open descriptor, so a change during the read is seen next time;
    // and kept only once settled, since a rewrite of the same length within the granule of its
    // last write leaves the signature as it was.
    struct stat opened;
    bool stable =
        fstat(fd, &opened) == 0 && FileSignature::Of(opened) == signature && signature.Settled(FileSystemNowNs());
    close(fd);
    bool whole = true;
    auto document = ParseDocument(bytes, onlySection, &whole);
    if (stable && whole)
        state.cache[path] = {signature, document};
    else
        state.cache.erase(path);
    *found = true;
    return document;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Another copy of the program may edit a file of the same folder at the same moment: the read,
// change and replace of one copy must not interleave with another's, or one of the writes is lost.
// The lock is taken on the folder, since every write replaces the file itself; the kernel drops it
// with the descriptor, so a copy that dies holding it holds up nobody. A folder that cannot be
// opened takes no lock (the write then fails on it anyway).
class FolderEditLock {
public:
    explicit FolderEditLock(const std::string& folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderEditLock()
    {
        if (fd >= 0)
            close(fd);
    }
    FolderEditLock(const FolderEditLock&) = delete;
    FolderEditLock& operator=(const FolderEditLock&) = delete;

private:
    int fd;
};

// Writes the document through a temporary file and a rename. Caller holds the state's lock.
bool Store(const std::string& path, std::shared_ptr<Document> document)
{
    const std::string folder = FolderOf(path);
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (stat(path.c_str(), &status) == 0 && (S_ISDIR(status.st_mode) || IsReadOnly(status))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    auto print = [&document](std::FILE* file) {
        const char* eol = document->crlf ? "\r\n" : "\n";
        bool ok = !document->utf8Bom || std::fputs("\xEF\xBB\xBF", file) >= 0;
        for (const Line& line : document->lines)
            ok = ok && std::fwrite(line.raw.data(), 1, line.raw.size(), file) == line.raw.size() &&
                 std::fputs(eol, file) >= 0;
        return ok;
    };
    ProfileState& state = State();
    // Counted before the write: a failed one may still have replaced the file.
    state.writes.fetch_add(1, std::memory_order_release);
    if (!WriteWholeFile(path, print)) {
        SetLastErrorFromErrno(errno, path);
        return false;
    }
    if (stat(path.c_str(), &status) == 0)
        state.cache[path] = {FileSignature::Of(status), std::move(document)};
    else
        state.cache.erase(path);
    return true;
}

bool HasLineBreak(std::wstring_view text)
{
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

bool ValidSectionName(std::wstring_view name)
{
    return !HasLineBreak(name) && name.find(L']') == std::wstring_view::npos;
}

bool ValidKeyName(std::wstring_view name)
{
    std::wstring_view trimmed = Trim(name);
    return !HasLineBreak(name) && name.find(L'=') == std::wstring_view::npos &&
           (trimmed.empty() || (trimmed.front() != L';' && trimmed.front() != L'['));
}

std::string KeyLineText(std::wstring_view key, std::wstring_view value)
{
    return WideToUtf8(key) + "=" + WideToUtf8(value);
}

// Inserts a key line at the end of the section (after its last key, so blank lines and comments
// that separate it from the next section stay where they are).
void AppendKey(Document& document, const SectionIndex& index, std::string text)
{
    std::size_t at = index.keyLines.empty() ? index.header + 1 : index.keyLines.back() + 1;
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(std::move(text), true));
}

void AppendSection(Document& document, std::wstring_view section)
{
    document.lines.push_back(MakeLine("[" + WideToUtf8(section) + "]", true));
    document.Reindex();
}

enum class Edit { SetKey, DeleteKey, DeleteSection, ReplaceSection };

bool ApplyEdit(Document& document, Edit edit, std::wstring_view section, std::wstring_view key,
               std::wstring_view value, const std::vector<std::string>& sectionLines)
{
    const SectionIndex* index = document.FindSection(section);
    switch (edit) {
    case Edit::DeleteSection:
        if (!index)
            return false;
        document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(index->header),
                             document.lines.begin() + static_cast<std::ptrdiff_t>(index->end));
        break;
    case Edit::DeleteKey: {
        if (!index)
            return false;
        auto found = index->keys.find(Fold(key));
        if (found == index->keys.end())
            return false;
        document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(found->second));
        break;
    }
    case Edit::SetKey: {
        if (!index) {
            AppendSection(document, section);
            index = document.FindSection(section);
        }
        auto found = index->keys.find(Fold(key));
        if (found != index->keys.end()) {
            Line& line = document.lines[found->second];
            std::string text = KeyLineText(line.name, value);
            if (text == line.raw)
                return false;
            line = MakeLine(std::move(text), true);
        } else {
            AppendKey(document, *index, KeyLineText(Trim(key), value));
        }
        break;
    }
    case Edit::ReplaceSection: {
        if (!index) {
            AppendSection(document, section);
            index = document.FindSection(section);
        }
        std::size_t at = index->header + 1;
        for (auto it = index->keyLines.rbegin(); it != index->keyLines.rend(); ++it)
            document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(*it));
        for (const std::string& text : sectionLines)
            document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at++), MakeLine(text, true));
        break;
    }
    }
    document.Reindex();
    return true;
}

// Runs edits as one read, change and atomic write, under the lock. apply changes the document
// and says whether it changed anything; createsFile: a missing file is written even then, as a
// set on Windows creates it.
BOOL EditProfileWith(LPCWSTR fileName, bool createsFile, const std::function<bool(Document&)>& apply)
{
    std::string path = RealTarget(ProfileNativePath(fileName));
    if (!HasFolder(fileName)) {
        std::string folder = ProfileFolder();
        for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
            mkdir(folder.substr(0, slash).c_str(), 0777);
            if (slash == std::string::npos)
                break;
        }
    }
    ProfileState& state = State();
    std::lock_guard guard(state.lock);
    const FolderEditLock folderLock(FolderOf(path));
    // A file that exists but cannot be read must not be replaced by one holding only this edit.
    struct stat status;
    bool exists = stat(path.c_str(), &status) == 0;
    if (exists && (!S_ISREG(status.st_mode) || status.st_size > kMaxProfileBytes)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool found = false;
    auto current = Load(path, &found);
    if (exists && !found) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The document is changed in place: a copy would cost as much as the file is large on every
    // write, whatever the write changes. Readers see it only under the lock, and a failed store
    // drops it from the cache so that the next read takes the file as it is on the disk.
    if (!apply(*current)) {
        // Nothing to change (a missing key or section to delete, or the same value): success
        // without touching the file, except that a set creates a missing file as Windows does.
        if (found || !createsFile)
            return TRUE;
    }
    if (Store(path, current))
        return TRUE;
    state.cache.erase(path);
    return FALSE;
}

// Runs one edit as read, change and atomic write, under the lock.
BOOL EditProfile(LPCWSTR fileName, Edit edit, std::wstring_view section, std::wstring_view key, std::wstring_view value,
                 const std::vector<std::string>& sectionLines = {})
{
    return EditProfileWith(fileName, edit == Edit::SetKey, [&](Document& document) {
        return ApplyEdit(document, edit, section, key, value, sectionLines);
    });
}

// What a read finds: a value (a string) or a list of names.
struct ReadResult {
    bool isList = false;
    bool found = false;
    std::wstring value;
    std::vector<std::wstring> names;
};

// The file a read names, parsed (see Load for onlySection). Caller holds the state's lock.
std::shared_ptr<Document> LoadForRead(LPCWSTR fileName, bool* found, std::wstring_view onlySection = {})
{
    // Read at the path as written first: the look at the file that Load makes anyway then also
    // settles the path, which is what nearly every read finds. Only a file it does not find there
    // is looked for as any path is, without case.
    std::string path;
    if (fileName != nullptr && *fileName != 0)
        path = NormalisePath(HasFolder(fileName) ? WideToUtf8(fileName) : ProfileFolder() + "/" + WideToUtf8(fileName));
    auto document = Load(path, found, onlySection);
    if (!*found) {
        if (std::string resolved = ProfileNativePath(fileName); resolved != path)
            document = Load(resolved, found, onlySection);
    }
    return document;
}

ReadResult ReadProfile(LPCWSTR section, LPCWSTR key, LPCWSTR fileName)
{
    ReadResult result;
    ProfileState& state = State();
    std::lock_guard guard(state.lock);
    bool fileFound = false;
    auto document = LoadForRead(fileName, &fileFound);
    if (section == nullptr) {
        result.isList = true;
        for (const SectionIndex& index : document->sections) {
            if (document->sectionByName.at(Fold(index.name)) == static_cast<std::size_t>(&index - &document->sections[0]))
                result.names.push_back(index.name);
        }
        result.found = fileFound;
        return result;
    }
    const SectionIndex* index = document->FindSection(section);
    if (key == nullptr) {
        result.isList = true;
        if (index) {
            for (std::size_t line : index->keyLines) {
                const std::wstring& name = document->lines[line].name;
                if (document->lines[line].hasValue && index->keys.at(Fold(name)) == line)
                    result.names.push_back(name);
            }
        }
        result.found = index != nullptr;
        return result;
    }
    if (const Line* line = document->FindKey(section, key)) {
        result.found = true;
        result.value = line->value;
    }
    return result;
}

DWORD CopyValueW(std::wstring_view text, LPWSTR buffer, DWORD size)
{
    if (size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

DWORD CopyListW(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size)
{
    if (size == 0)
        return 0;
    std::wstring joined;
    for (const std::wstring& name : names) {
        joined += name;
        joined += L'\0';
    }
    if (joined.size() + 1 <= size) {
        std::copy(joined.begin(), joined.end(), buffer);
        buffer[joined.size()] = 0;
        if (joined.empty() && size > 1)
            buffer[1] = 0;
        return static_cast<DWORD>(joined.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::copy_n(joined.begin(), size - 2, buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

std::wstring TrimmedDefault(LPCWSTR defaultValue)
{
    std::wstring text = defaultValue ? defaultValue : L"";
    while (!text.empty() && IsBlank(text.back()))
        text.pop_back();
    return text;
}

std::wstring Wide(LPCSTR text)
{
    return Utf8ToWide(text);
}

}  // namespace

unsigned long ProfileWriteCount() { return State().writes.load(std::memory_order_acquire); }

std::string ProfileNativePath(LPCWSTR fileName)
{
    if (fileName == nullptr || *fileName == 0)
        return {};
    if (!HasFolder(fileName))
        return NativePath((ProfileFolder() + "/" + WideToUtf8(fileName)).c_str());
    return NativePath(fileName);
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    if (buffer == nullptr || fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ReadResult result = ReadProfile(section, key, fileName);
    SetLastError(result.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (result.isList)
        return CopyListW(result.names, buffer, size);
    return CopyValueW(result.found ? result.value : TrimmedDefault(defaultValue), buffer, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (buffer == nullptr || fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring wideSection = section ? Wide(section) : L"";
    std::wstring wideKey = key ? Wide(key) : L"";
    std::wstring wideDefault = defaultValue ? Wide(defaultValue) : L"";
    ReadResult result = ReadProfile(section ? wideSection.c_str() : nullptr, key ? wideKey.c_str() : nullptr,
                                    Wide(fileName).c_str());
    SetLastError(result.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (size == 0)
        return 0;
    if (result.isList) {
        std::string joined;
        for (const std::wstring& name : result.names)
            joined += WideToUtf8(name) + '\0';
        if (joined.size() + 1 <= size) {
            std::memcpy(buffer, joined.data(), joined.size());
            buffer[joined.size()] = 0;
            if (joined.empty() && size > 1)
                buffer[1] = 0;
            return static_cast<DWORD>(joined.size());
        }
        if (size < 2) {
            buffer[0] = 0;
            return 0;
        }
        std::size_t keep = Utf8PrefixLength(joined, size - 2);
        std::memcpy(buffer, joined.data(), keep);
        std::memset(buffer + keep, 0, size - keep);
        return size - 2;
    }
    std::string value = WideToUtf8(result.found ? result.value : TrimmedDefault(wideDefault.c_str()));
    if (value.size() + 1 <= size) {
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        return static_cast<DWORD>(value.size());
    }
    std::size_t keep = Utf8PrefixLength(value, size - 1);
    std::memcpy(buffer, value.data(), keep);
    std::memset(buffer + keep, 0, size - keep);
    return size - 1;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<UINT>(defaultValue);
    ReadResult result = ReadProfile(section, key, fileName);
    if (!result.found || result.value.empty())
        return static_cast<UINT>(defaultValue);
    std::wstring_view text = result.value;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    std::int64_t number = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        number = number * 10 + (text[i] - L'0');
        if (number > 0xFFFFFFFFLL)
            number = 0xFFFFFFFFLL;
    }
    return static_cast<UINT>(negative ? -number : number);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<UINT>(defaultValue);
    return GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), defaultValue, Wide(fileName).c_str());
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    if (section == nullptr && key == nullptr && value == nullptr)
        return TRUE; // flushes the cache on Windows; writes here are never deferred
    if (section == nullptr || fileName == nullptr || *fileName == 0 || !ValidSectionName(section) ||
        (key && !ValidKeyName(key)) || (value && HasLineBreak(value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key == nullptr)
        return EditProfile(fileName, Edit::DeleteSection, section, {}, {});
    if (value == nullptr)
        return EditProfile(fileName, Edit::DeleteKey, section, key, {});
    return EditProfile(fileName, Edit::SetKey, Trim(section), key, value);
}

BOOL WritePrivateProfileKeysW(LPCWSTR section, const std::vector<std::pair<std::wstring, std::wstring>>& keys,
                              LPCWSTR fileName)
{
    if (section == nullptr || fileName == nullptr || *fileName == 0 || !ValidSectionName(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const auto& [key, value] : keys)
        if (!ValidKeyName(key) || HasLineBreak(value)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    if (keys.empty())
        return TRUE;
    const std::wstring_view trimmed = Trim(section);
    return EditProfileWith(fileName, true, [&](Document& document) {
        bool changed = false;
        for (const auto& [key, value] : keys)
            changed = ApplyEdit(document, Edit::SetKey, trimmed, key, value, {}) || changed;
        return changed;
    });
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    std::wstring s = section ? Wide(section) : L"", k = key ? Wide(key) : L"", v = value ? Wide(value) : L"",
                 f = fileName ? Wide(fileName) : L"";
    return WritePrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                      value ? v.c_str() : nullptr, fileName ? f.c_str() : nullptr);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (section == nullptr || buffer == nullptr || fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::wstring> entries;
    {
        std::string path = ProfileNativePath(fileName);
        ProfileState& state = State();
        std::lock_guard guard(state.lock);
        bool found = false;
        auto document = Load(path, &found);
        if (const SectionIndex* index = document->FindSection(section)) {
            for (std::size_t line : index->keyLines)
                entries.push_back(document->lines[line].entry);
        }
    }
    return CopyListW(entries, buffer, size);
}

const std::wstring* ProfileSectionValues::Find(std::wstring_view key) const
{
    auto found = values.find(Fold(key));
    return found == values.end() ? nullptr : &found->second;
}

ProfileSectionValues ReadPrivateProfileSectionValuesW(LPCWSTR section, LPCWSTR fileName)
{
    ProfileSectionValues result;
    if (section == nullptr || fileName == nullptr || *fileName == 0)
        return result;
    ProfileState& state = State();
    std::lock_guard guard(state.lock);
    // Only as much of a file as the section needs is parsed when the file is not known yet: a
    // language list reads one small section of each of many large files.
    auto document = LoadForRead(fileName, &result.fileFound, Fold(section));
    if (const SectionIndex* index = document->FindSection(section)) {
        result.values.reserve(index->keys.size());
        for (const auto& [folded, line] : index->keys)
            result.values.emplace(folded, document->lines[line].value);
    }
    return result;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (buffer == nullptr || fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ReadResult result = ReadProfile(nullptr, nullptr, fileName);
    return CopyListW(result.names, buffer, size);
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName)
{
    if (section == nullptr || fileName == nullptr || *fileName == 0 || !ValidSectionName(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lines == nullptr)
        return EditProfile(fileName, Edit::DeleteSection, section, {}, {});
    std::vector<std::string> texts;
    for (const wchar_t* p = lines; *p; p += std::wcslen(p) + 1) {
        std::wstring_view entry = p;
        std::size_t equals = entry.find(L'=');
        if (HasLineBreak(entry) || !ValidKeyName(entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        texts.push_back(WideToUtf8(entry));
    }
    return EditProfile(fileName, Edit::ReplaceSection, Trim(section), {}, {}, texts);
}
