/*
 * Both functions swap characters one for one, so a result is as long as its input.
 */
#include "SafeFileName.h"

#include <cwchar>

CString SafeFileNamePart(const CString& text)
{
    CString safe;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t ch = text[i];
        const bool reserved = ch < 0x20 || std::wcschr(L"\\/:*?\"<>|", ch) != nullptr;
        safe += reserved ? L'_' : ch;
    }
    // The loop leaves dots alone, so these two names need their own step; "a.b" stays as it is.
    if (safe == L"." || safe == L"..")
        safe.Replace(L'.', L'_');
    return safe;
}

CString ShownPath(const CString& path)
{
    // "/opt\log" becomes "/opt/log"; a path without separators comes back unchanged.
    const int first = path.FindOneOf(L"\\/");
    if (first < 0)
        return path;
    const wchar_t separator = path[first];
    CString shown = path;
    shown.Replace(separator == L'/' ? L'\\' : L'/', separator);
    return shown;
}
