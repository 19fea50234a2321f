#pragma once
// Conversions between the platform's text forms: UTF-8 (the "ANSI code page" here), wchar_t
// (UTF-32 on this platform, the UI's text) and UTF-16 (the WCHAR of files and records).
// Malformed input becomes U+FFFD; nothing is ever read past the input.

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

// The length of the longest prefix of UTF-8 text that fits in maxBytes bytes and ends on a
// character boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);
