/*
 * Creates a folder path from the root down. The text is first copied without doubled backslashes
 * and without one trailing separator, then its root is measured, then folders are made parent
 * before child, since a folder cannot be created inside a missing one. A failure stops the walk
 * and leaves the folders already made.
 */
#include "model/DirectoryPath.h"

#include "win/Files.h"

#include <string>

namespace {

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool CreateDirectoryPath(const wchar_t* rawPath)
{
    if (rawPath == nullptr)
        return false;
    std::wstring path;
    // Of a run of backslashes only the last is kept; runs of '/' stay as they are.
    for (const wchar_t* p = rawPath; *p != L'\0'; ++p)
        if (!(*p == L'\\' && p[1] == L'\\'))
            path.push_back(*p);
    if (!path.empty() && IsSeparator(path.back()))
        path.pop_back();

    // The walk starts after the root: "X:\" of a drive path, or the leading '/' of a native one.
    std::size_t rootEnd;
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]))
        rootEnd = 3;
    else if (path.size() >= 2 && path[0] == L'/' && !IsSeparator(path[1]))
        rootEnd = 1;
    else
        return false;

    bool created = true;
    // For "X:\a\b" the separator at index 4 gives the prefix "X:\a"; "b" is left to the code after
    // the loop.
    for (std::size_t i = rootEnd; i < path.size(); ++i) {
        if (!IsSeparator(path[i]))
            continue;
        const std::wstring prefix = path.substr(0, i);
        if (!Exists(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) {
            created = false;
            break;
        }
    }
    if (!created)
        return false;

    std::size_t lastSeparator = path.size();
    while (lastSeparator > rootEnd && !IsSeparator(path[lastSeparator - 1]))
        --lastSeparator;
    if (path.find(L'.', lastSeparator) != std::wstring::npos)
        return true;
    if (!Exists(path) && !CreateDirectoryW(path.c_str(), nullptr))
        return false;
    return true;
}
