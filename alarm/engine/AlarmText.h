#pragma once
// Conversions between the ANSI code page (UTF-8 here), UTF-8 and wide text into the fixed
// 1024-unit buffers the alarm code and its callers pass around.

#include <cstddef>

constexpr std::size_t ALARM_TEXT_BUFFER = 1024;

// Converts ANSI text into buffer (ALARM_TEXT_BUFFER wide units, NUL included) and returns it.
// A text too long for the buffer is cut at a character boundary.
wchar_t* AnsiToWide(const char* text, wchar_t* buffer);

// Converts wide text into buffer (ALARM_TEXT_BUFFER bytes, NUL included), UTF-8 when utf8 is
// true and the ANSI code page otherwise, and returns it; cut at a character boundary.
char* WideToMultiByte(const wchar_t* text, char* buffer, bool utf8);
