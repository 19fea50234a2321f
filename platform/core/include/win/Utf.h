#pragma once
// Conversions between the platform's text forms: UTF-8 (the "ANSI code page" here), wchar_t
// (UTF-32 on this platform, the UI's text) and UTF-16 (the WCHAR of files and records).
// Malformed input becomes U+FFFD; nothing is ever read past the input.

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view text);
// The same conversion added to the end of out, for texts gathered one after another.
void AppendUtf8AsWide(std::wstring& out, std::string_view text);
std::string WideToUtf8(std::wstring_view text);
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

// The length of the longest prefix of UTF-8 text that fits in maxBytes bytes and ends on a
// character boundary.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// The one copier into fixed text fields of records and files: the text is cut at a UTF-8
// character boundary so that the terminating zero always fits, and the rest of the field is
// zero-filled. A missing text copies as empty; a missing or empty field takes nothing. The text
// may overlap the field. Returns false when the text had to be cut.
bool CopyFixedText(char* field, std::size_t fieldSize, std::string_view text);
bool CopyFixedText(char* field, std::size_t fieldSize, const char* text);
// The wide form, cut at a whole character.
bool CopyFixedText(wchar_t* field, std::size_t fieldSize, std::wstring_view text);
bool CopyFixedText(wchar_t* field, std::size_t fieldSize, const wchar_t* text);

template <std::size_t N>
bool CopyFixedText(char (&field)[N], std::string_view text)
{
    return CopyFixedText(field, N, text);
}
template <std::size_t N>
bool CopyFixedText(char (&field)[N], const char* text)
{
    return CopyFixedText(field, N, text);
}
template <std::size_t N>
bool CopyFixedText(wchar_t (&field)[N], std::wstring_view text)
{
    return CopyFixedText(field, N, text);
}
template <std::size_t N>
bool CopyFixedText(wchar_t (&field)[N], const wchar_t* text)
{
    return CopyFixedText(field, N, text);
}

// The text of a fixed field: up to its first zero, never past its end.
std::string_view FieldText(const char* field, std::size_t fieldSize);
std::wstring_view FieldText(const wchar_t* field, std::size_t fieldSize);
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}
template <std::size_t N>
std::wstring_view FieldText(const wchar_t (&field)[N])
{
    return FieldText(field, N);
}
