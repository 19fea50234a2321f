/*
 * Turns Windows-style paths into paths the local file system accepts, and splits, joins and
 * matches path text. NativePath is the way in for code about to touch the disk: it takes wide or
 * UTF-8 text, settles it in Normalise, then has Resolve look for entries that differ from the
 * request in case alone. The split and make functions work purely on text. The current and
 * temporary folder queries share CopyOutPath and its length convention. Nothing is stored between
 * calls, but the current directory belongs to the whole process, so changing it moves relative
 * paths for other threads too.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vela_files {

// Folds one unit to one unit by fixed ranges, independent of the locale, so folding never changes
// a length. Characters outside the ranges come back as they are and match only themselves.
wchar_t FoldCase(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower by parity, with the block 0x139..0x148 and 0x179..0x17E
        // shifted by one.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        // The lower case of this letter lies in the Latin-1 block, so neither parity rule can
        // reach it.
        if (c == 0x178)
            return 0xFF;
        // Without this the parity rule below would turn 0x130 into 0x131 and 0x138 into 0x139,
        // joining letters that are no pair.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // This row lies 80 below its lower case, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// Matches the whole name, not a part of it; `*` takes any run, also an empty one, and `?` exactly
// one character. For "a*b" and "acbb" the star first takes "c", the first "b" matches, the pattern
// runs out with one "b" left, and the star is widened to "cb" so that the last "b" matches.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name)
{
    // On Windows "*.*" means every name, including those without a dot, which a literal match
    // would miss.
    if (pattern == L"*.*")
        pattern = L"*";
    // Greedy match with one back-track point: linear in practice, never exponential.
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            // Mismatch after a star: let the star take one more character and retry the rest of
            // the pattern from there. Only the latest star needs remembering, as an earlier one
            // could gain nothing by growing.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match the empty rest, anything else in the pattern does
    // not.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// The result has two meanings: the length without the terminator when the text was copied, the
// size needed with it when it was not. Four characters with size 5 are written and give 4; with
// size 4 nothing is written and the result is 5. A caller sees failure by a result larger than
// what it passed, or by having passed no buffer.
DWORD CopyOutPath(const std::wstring& text, DWORD size, LPWSTR buffer)
{
    if (text.size() + 1 > size || buffer == nullptr)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace vela_files

namespace {

using vela_files::EqualNoCase;

// An existing entry of the folder whose name matches without case; empty when there is none.
// Several matches (possible on Linux) resolve to the first in byte order, so the choice is stable.
std::string FindEntryNoCase(const std::string& folder, const std::string& name)
{
    // Resolve passes an empty folder for the first part of a relative path, which opendir would
    // reject.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return {};
    std::wstring wanted = Utf8ToWide(name);
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        // readdir gives entries in no fixed order, so the whole folder is read and the smallest
        // match kept.
        if (EqualNoCase(Utf8ToWide(candidate), wanted) && (best.empty() || candidate < best))
            best = std::move(candidate);
    }
    closedir(dir);
    return best;
}

bool Exists(const std::string& path)
{
    struct stat status;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

// True when no part of the path is empty (a doubled separator), "." or "..": the path is settled
// as it is, which nearly every path the program makes is.
bool IsSettled(std::string_view path)
{
    // The leading slash is skipped so that it does not count as an empty part. One trailing slash
    // passes as well, since the loop ends before an empty last part: "a/" is settled, "a//" is
    // not.
    std::size_t pos = !path.empty() && path[0] == '/' ? 1 : 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        pos = end + 1;
    }
    return true;
}

// Separators, the drive, doubled separators and "." / ".." parts are settled on the text, as
// Windows does before it looks at the disk, so "Alarm\..\x" works even without an "Alarm" folder.
std::string Normalise(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    // Only the two drive characters go: "C:\x" becomes "/x" and the drive-relative "C:x" becomes
    // "x".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);
    // Every settings read settles its file's path: one that is settled already is not taken apart,
    // and the others are settled in one pass, without a string per part.
    if (IsSettled(path))
        return path;
    const bool absolute = !path.empty() && path[0] == '/';
    const bool trailing = path.size() > 1 && path.back() == '/';
    std::string out = absolute ? "/" : "";
    out.reserve(path.size());
    const std::size_t first = out.size();
    // The parts kept so far; ".." parts can only lead, so the last one is ".." when all are.
    std::size_t parts = 0, leadingUp = 0;
    auto keep = [&](std::string_view part) {
        if (parts++ > 0)
            out += '/';
        out += part;
    };
    // One pass with `out` as a stack of parts: "a/../../b" keeps "a", drops it at the first "..",
    // keeps the second ".." as leading, and ends as "../b".
    const std::string_view text = path;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('/', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(pos, end - pos);
        if (part == "..") {
            if (parts > leadingUp) {
                // Cuts the last part together with its slash. When no part remains the cut goes to
                // `first`, which keeps the root slash of an absolute path.
                out.resize(--parts == 0 ? first : out.rfind('/'));
            } else if (!absolute) {
                keep(part);
                ++leadingUp;
            }
        } else if (!part.empty() && part != ".") {
            keep(part);
        }
        pos = end + 1;
    }
    // "a/.." leaves no part, yet it names the current folder; an empty result would read as no
    // path at all.
    if (out.empty() && !path.empty())
        out = ".";
    if (trailing && out.back() != '/')
        out += '/';
    return out;
}

std::string Resolve(std::string path)
{
    path = Normalise(std::move(path));
    // An exact match wins before any folder is read, so the case-blind search costs nothing for
    // names given correctly.
    if (path.empty() || Exists(path))
        return path;
    // Walk the components, replacing each missing one by an entry that matches without case.
    std::string resolved = path[0] == '/' ? "/" : "";
    std::size_t pos = path[0] == '/' ? 1 : 0;
    // Turned off at the first part with no match, since nothing below a missing folder can be
    // found. With only "/data/log" on disk, "/Data/Log/new.txt" becomes "/data/log/new.txt", which
    // leaves a name fit for creating the file.
    bool walking = true;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (walking && part != "." && part != ".." && !Exists(candidate)) {
                std::string found = FindEntryNoCase(resolved, part);
                if (found.empty())
                    walking = false; // the rest does not exist yet: keep it as given
                else
                    candidate = resolved + found;
            }
            resolved = candidate;
        }
        if (end < path.size())
            resolved += '/';
        pos = end + 1;
    }
    return resolved;
}

}  // namespace

namespace vela_files {

std::string NormalisePath(std::string path) { return Normalise(std::move(path)); }

}  // namespace vela_files

std::string NativePath(LPCWSTR path)
{
    return path == nullptr ? std::string() : Resolve(WideToUtf8(path));
}

std::string NativePath(const char* path)
{
    return path == nullptr ? std::string() : Resolve(path);
}

// Accepts a name only if it cannot lead out of a folder by a separator of either kind, a drive or
// "..". The test for ".." is on any position, so "a..b" is refused too.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

namespace {

// Offsets of the parts of a path: [0, dirEnd) folder with its last separator, then the name,
// whose extension starts at the last dot of the name.
struct PathParts {
    std::wstring_view dir, fname, ext;
};

// "C:\logs\a.tar.gz" gives "\logs\", "a.tar" and ".gz"; ".profile" is all extension with an empty
// name. The views point into the caller's text, which must outlive them.
PathParts SplitParts(std::wstring_view path)
{
    if (path.size() >= 2 && path[1] == L':')
        path.remove_prefix(2);
    std::size_t slash = path.find_last_of(L"\\/");
    std::size_t nameStart = slash == std::wstring_view::npos ? 0 : slash + 1;
    std::wstring_view name = path.substr(nameStart);
    std::size_t dot = name.find_last_of(L'.');
    PathParts parts;
    parts.dir = path.substr(0, nameStart);
    parts.fname = dot == std::wstring_view::npos ? name : name.substr(0, dot);
    parts.ext = dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot);
    return parts;
}

template <class Char>
void CopyPart(std::basic_string_view<Char> part, Char* out, std::size_t limit)
{
    if (out == nullptr)
        return;
    // Cuts what does not fit and always terminates. `limit` must be at least 1, as limit - 1 would
    // wrap at zero.
    std::size_t n = std::min(part.size(), limit - 1);
    std::copy_n(part.data(), n, out);
    out[n] = Char(0);
}

}  // namespace

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext)
{
    PathParts parts = SplitParts(path ? std::wstring_view(path) : std::wstring_view());
    CopyPart(std::wstring_view(), drive, _MAX_DRIVE);
    CopyPart(parts.dir, dir, _MAX_DIR);
    CopyPart(parts.fname, fname, _MAX_FNAME);
    CopyPart(parts.ext, ext, _MAX_EXT);
}

// All or nothing, unlike _wsplitpath, which truncates: on an error each usable output is left as
// an empty string.
int _wsplitpath_s(const wchar_t* path, wchar_t* drive, std::size_t driveSize, wchar_t* dir, std::size_t dirSize,
                  wchar_t* fname, std::size_t fnameSize, wchar_t* ext, std::size_t extSize)
{
    auto clear = [&] {
        if (drive && driveSize)
            drive[0] = 0;
        if (dir && dirSize)
            dir[0] = 0;
        if (fname && fnameSize)
            fname[0] = 0;
        if (ext && extSize)
            ext[0] = 0;
    };
    // Each buffer and its size must be given together or left out together; one without the other
    // is an error.
    if (path == nullptr || (drive == nullptr) != (driveSize == 0) || (dir == nullptr) != (dirSize == 0) ||
        (fname == nullptr) != (fnameSize == 0) || (ext == nullptr) != (extSize == 0)) {
        clear();
        return EINVAL;
    }
    PathParts parts = SplitParts(path);
    // A part as long as its buffer already fails, because the terminator needs a place.
    if ((dir && parts.dir.size() >= dirSize) || (fname && parts.fname.size() >= fnameSize) ||
        (ext && parts.ext.size() >= extSize)) {
        clear();
        return ERANGE;
    }
    // This is also what sets `drive`, which stays empty because SplitParts drops the drive.
    clear();
    if (dir)
        CopyPart(parts.dir, dir, dirSize);
    if (fname)
        CopyPart(parts.fname, fname, fnameSize);
    if (ext)
        CopyPart(parts.ext, ext, extSize);
    return 0;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    // Kept in a variable because the parts are views into it.
    std::wstring wide = Utf8ToWide(path ? path : "");
    PathParts parts = SplitParts(wide);
    auto out = [](std::wstring_view part, char* target, std::size_t limit) {
        if (target == nullptr)
            return;
        std::string text = WideToUtf8(part);
        // The limit counts UTF-8 bytes here, not characters, and leaves one for the terminator
        // copied below.
        text.resize(Utf8PrefixLength(text, limit - 1));
        std::memcpy(target, text.c_str(), text.size() + 1);
    };
    out({}, drive, _MAX_DRIVE);
    out(parts.dir, dir, _MAX_DIR);
    out(parts.fname, fname, _MAX_FNAME);
    out(parts.ext, ext, _MAX_EXT);
}

namespace {

// Adds the separator and the dot only where they are missing: "C", "logs", "a" and "txt" give
// "C:logs\a.txt". Only the first character of `drive` is used.
std::wstring MakePath(const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext)
{
    std::wstring path;
    if (drive && *drive) {
        path += drive[0];
        path += L':';
    }
    if (dir && *dir) {
        path += dir;
        if (path.back() != L'\\' && path.back() != L'/')
            path += L'\\';
    }
    if (fname)
        path += fname;
    if (ext && *ext) {
        if (*ext != L'.')
            path += L'.';
        path += ext;
    }
    return path;
}

}  // namespace

void _wmakepath(wchar_t* path, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext)
{
    if (path == nullptr)
        return;
    // Built in a string of its own first, so `path` may be one of the inputs. A result too long
    // for _MAX_PATH is cut.
    std::wstring made = MakePath(drive, dir, fname, ext);
    CopyPart(std::wstring_view(made), path, _MAX_PATH);
}

int _wmakepath_s(wchar_t* path, std::size_t size, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
                 const wchar_t* ext)
{
    if (path == nullptr || size == 0)
        return EINVAL;
    std::wstring made = MakePath(drive, dir, fname, ext);
    if (made.size() >= size) {
        path[0] = 0;
        return ERANGE;
    }
    CopyPart(std::wstring_view(made), path, size);
    return 0;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    std::vector<char> native(4096);
    // getcwd reports a buffer that is too small as ERANGE; doubling goes on until the path fits or
    // another error ends it.
    while (getcwd(native.data(), native.size()) == nullptr) {
        if (errno != ERANGE) {
            vela_files::SetLastErrorFromErrno(errno);
            return 0;
        }
        native.resize(native.size() * 2);
    }
    return vela_files::CopyOutPath(Utf8ToWide(native.data()), size, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = NativePath(path);
    if (chdir(native.c_str()) != 0) {
        vela_files::SetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

// Takes TMPDIR, or "/tmp" when that is unset or empty, and ends it with a slash so that callers
// can append a name directly. The folder is not checked for existence.
DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return vela_files::CopyOutPath(Utf8ToWide(folder), size, buffer);
}
