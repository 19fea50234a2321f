#pragma once
// INI ("private profile") files with the Win32 rules.
//
// - Section and key names match without case; a missing file, section or key gives the default.
// - Values lose their surrounding blanks and one pair of matching single or double quotes. Lines
//   whose first non-blank character is ';' are comments; keys before the first section are not
//   seen, as on Windows.
// - Results are cut to the buffer: a value or default cut to nSize characters returns nSize - 1;
//   a name list (null section or null key) is a run of NUL-terminated names ending with a second
//   NUL, and a cut list returns nSize - 2.
// - Writing creates the file, the section and the key, keeps every other line (order, comments,
//   blank lines, line endings) and writes UTF-8; a null key deletes the section, a null value the
//   key. Names holding line breaks, a section name holding ']' and a key name holding '=' or
//   starting with ';' or '[', and values holding line breaks, are refused with
//   ERROR_INVALID_PARAMETER, because Windows would write them as given and corrupt the file.
// - A file is written to a temporary file in its folder and renamed over the old one, so a crash
//   never leaves half a file. Files are read as UTF-8, or UTF-16 when they start with its
//   byte-order mark. A parsed copy of each file is kept and read again when the file's time,
//   size or identity changes. All calls are safe from any thread.
// - A file name without a folder names a file of the profile folder (Windows uses its own folder
//   there): $XDG_CONFIG_HOME/vela, or ~/.config/vela. Any other path is a path of win/Files.h.

#include "win/Types.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// 8-bit text is UTF-8; sizes are bytes and cuts fall on character boundaries.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (with an optional sign); the default when the key is missing
// or empty, 0 when the value does not start with a number.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// The section's "key=value" lines, each NUL-terminated, ending with a second NUL.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
// Replaces the section's keys by the given "key=value" lines (NUL-separated, double-NUL ended).
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);

inline DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                                     LPCWSTR fileName)
{
    return GetPrivateProfileStringW(section, key, defaultValue, buffer, size, fileName);
}
inline DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                     LPCSTR fileName)
{
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}
inline UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    return GetPrivateProfileIntW(section, key, defaultValue, fileName);
}
inline UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    return GetPrivateProfileIntA(section, key, defaultValue, fileName);
}
inline BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    return WritePrivateProfileStringW(section, key, value, fileName);
}
inline BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    return WritePrivateProfileStringA(section, key, value, fileName);
}
inline DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    return GetPrivateProfileSectionW(section, buffer, size, fileName);
}
inline DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    return GetPrivateProfileSectionNamesW(buffer, size, fileName);
}
inline BOOL WritePrivateProfileSection(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName)
{
    return WritePrivateProfileSectionW(section, lines, fileName);
}

// Platform only: sets each key of the section as WritePrivateProfileStringW sets one, in one write
// of the file: a change of several keys is one atomic, durable write instead of one each, and
// nothing of it is written when one of the names or values is refused. An empty list writes
// nothing.
BOOL WritePrivateProfileKeysW(LPCWSTR section, const std::vector<std::pair<std::wstring, std::wstring>>& keys,
                              LPCWSTR fileName);

// Platform only: one section's values as GetPrivateProfileStringW reads them, taken from the file
// in one look, for a caller that asks for many keys of one section. A copy: later changes of the
// file do not reach it. A file not read before is parsed only as far as the section's end.
class ProfileSectionValues {
public:
    // The key's value (blanks and quotes taken off, "" for a line without '='); nullptr when the
    // section has no such key or the file or section is missing.
    const std::wstring* Find(std::wstring_view key) const;
    bool FileFound() const { return fileFound; }

private:
    friend ProfileSectionValues ReadPrivateProfileSectionValuesW(LPCWSTR section, LPCWSTR fileName);
    std::unordered_map<std::wstring, std::wstring> values;  // names folded as lookups fold them
    bool fileFound = false;
};
ProfileSectionValues ReadPrivateProfileSectionValuesW(LPCWSTR section, LPCWSTR fileName);

// Platform only: how many times this process has written a profile file, any file. Whoever keeps
// values read from profiles sees by a change of it that they may be stale, without asking the disk.
// Files changed by other programs do not count.
unsigned long ProfileWriteCount();

// Platform only: the Linux path an INI file name stands for (the profile folder for a bare name).
std::string ProfileNativePath(LPCWSTR fileName);
