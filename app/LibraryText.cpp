/*
 * Converts wide text to UTF-8, at most 1023 bytes plus a terminator.
 */
#include "LibraryText.h"

#include "win/Utf.h"

std::string LibraryText(const CString& text)
{
    std::string narrow = WideToUtf8(text.GetString());
    if (narrow.size() > 1023)
        narrow.resize(Utf8PrefixLength(narrow, 1023));
    return narrow;
}
