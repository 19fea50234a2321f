/*
 * Both directions convert the text in full, then copy what fits and terminate it; a null text
 * gives an empty buffer.
 */
#include "alarm/engine/AlarmText.h"

#include <cstring>
#include <string>

#include "win/Utf.h"

wchar_t* AnsiToWide(const char* text, wchar_t* buffer)
{
    if (buffer == nullptr)
        return buffer;
    buffer[0] = L'\0';
    if (text == nullptr)
        return buffer;
    // One character takes at most 4 bytes, so 4096 bytes always yield the 1023 that fit.
    const std::size_t length = strnlen(text, ALARM_TEXT_BUFFER * 4);
    const std::wstring wide = Utf8ToWide(std::string_view(text, length));
    const std::size_t copied = wide.size() < ALARM_TEXT_BUFFER - 1 ? wide.size() : ALARM_TEXT_BUFFER - 1;
    std::wmemcpy(buffer, wide.data(), copied);
    buffer[copied] = L'\0';
    return buffer;
}

char* WideToMultiByte(const wchar_t* text, char* buffer, bool utf8)
{
    if (buffer == nullptr)
        return buffer;
    buffer[0] = '\0';
    if (text == nullptr)
        return buffer;
    // The ANSI code page of this platform is UTF-8, so both forms give the same bytes.
    (void)utf8;
    const std::string bytes = WideToUtf8(std::wstring_view(text, std::wcslen(text)));
    // A 3-byte character starting at offset 1022 would end past byte 1023, so it is dropped whole.
    const std::size_t copied = Utf8PrefixLength(bytes, ALARM_TEXT_BUFFER - 1);
    std::memcpy(buffer, bytes.data(), copied);
    buffer[copied] = '\0';
    return buffer;
}
