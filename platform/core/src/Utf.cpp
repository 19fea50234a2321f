/*
 * Converts text between UTF-8, UTF-16 and wide strings, and copies text into fixed-size fields or
 * views it there. Malformed input does not stop a conversion: what cannot be decoded becomes
 * U+FFFD, and the caller gets no error. Widening UTF-8 takes runs of ASCII eight bytes at a time
 * and decodes the rest singly. A copy into a usable field zeroes everything after the text, so a
 * terminator is always present, and returns whether the whole text fitted.
 */
#include "win/Utf.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one character at text[i], advancing i; rejects overlong forms and surrogates.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80)
        return c;
    int extra;
    char32_t value;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, value = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, value = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, value = c & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or an impossible lead byte costs just itself, as i has already
        // moved past it.
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so it is decoded afresh next time: C3
        // 41 gives U+FFFD and then 'A'.
        if (i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i])))
            return kReplacement;
        value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must
    // reach.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

void EncodeUtf8(char32_t c, std::string& out)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, is split into 4, 6 and 6 bits and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Widens the leading 8-byte words of text that hold only ASCII into to; returns the bytes taken.
std::size_t WidenAsciiWords(std::string_view text, wchar_t* to)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    // i never exceeds text.size(), so the unsigned subtraction cannot wrap; a tail shorter than
    // eight bytes is left to the caller.
    for (; text.size() - i >= 8; i += 8) {
        std::uint64_t word;
        // Copied because text may start at an unaligned address; the mask tests every byte alike,
        // so byte order does not matter.
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & kHighBits)
            break;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < 8; ++k)
            to[i + k] = static_cast<wchar_t>(static_cast<unsigned char>(text[i + k]));
    }
    return i;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    AppendUtf8AsWide(out, text);
    return out;
}

void AppendUtf8AsWide(std::wstring& out, std::string_view text)
{
    // A character takes at least one byte: the room is taken once and what is left over cut after.
    const std::size_t from = out.size();
    out.resize(from + text.size());
    wchar_t* to = out.data() + from;
    std::size_t i = 0;
    while (i < text.size()) {
        // Names are mostly ASCII: eight bytes at a time while none of them is part of a longer
        // character, then byte by byte up to and through the next such character.
        const std::size_t words = WidenAsciiWords(text.substr(i), to);
        i += words;
        to += words;
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            // DecodeUtf8 takes at least one byte even from malformed input and yields one wide
            // character, so the loop always advances and never outruns the room taken.
            if (c >= 0x80) {
                *to++ = static_cast<wchar_t>(DecodeUtf8(text, i));
                break;
            }
            *to++ = static_cast<wchar_t>(c);
            ++i;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// Each wchar_t is taken as a whole code point; surrogate halves are not joined but each become
// U+FFFD.
std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        EncodeUtf8(static_cast<char32_t>(c), out);
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = kReplacement;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper ten bits give D83D and the lower ten DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Checking i + 1 first keeps a high surrogate at the very end from reading past the text.
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t end = maxBytes;
    // text[end] is the first byte left out; while it is a continuation byte the cut would split a
    // character, so the end moves back to its lead byte. With 61 E2 82 AC and a limit of 3, only
    // the 61 is kept.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return end;
}

bool CopyFixedText(char* field, std::size_t fieldSize, std::string_view text)
{
    // With nowhere to write, only an empty text counts as copied in full.
    if (field == nullptr || fieldSize == 0)
        return text.empty();
    const std::size_t length = Utf8PrefixLength(text, fieldSize - 1);
    // memmove lets text overlap the field, and the test keeps an empty view's possibly null
    // pointer out of the call.
    if (length > 0)
        std::memmove(field, text.data(), length);
    // length is at most fieldSize - 1, so at least one zero is written.
    std::memset(field + length, 0, fieldSize - length);
    return length == text.size();
}

bool CopyFixedText(char* field, std::size_t fieldSize, const char* text)
{
    // A text longer than the field is read only one byte past it: enough to know it was cut.
    return CopyFixedText(field, fieldSize,
                         text == nullptr ? std::string_view() : std::string_view(text, strnlen(text, fieldSize)));
}

bool CopyFixedText(wchar_t* field, std::size_t fieldSize, std::wstring_view text)
{
    if (field == nullptr || fieldSize == 0)
        return text.empty();
    // No search for a character boundary is needed, since a wide character is one element; the
    // last element is kept for the terminator.
    const std::size_t length = text.size() < fieldSize ? text.size() : fieldSize - 1;
    std::wmemmove(field, text.data(), length);
    std::wmemset(field + length, 0, fieldSize - length);
    return length == text.size();
}

bool CopyFixedText(wchar_t* field, std::size_t fieldSize, const wchar_t* text)
{
    return CopyFixedText(field, fieldSize,
                         text == nullptr ? std::wstring_view() : std::wstring_view(text, wcsnlen(text, fieldSize)));
}

// A field filled to its end without a terminator is read up to fieldSize and no further. The view
// points into the field, so it is valid only as long as the field is.
std::string_view FieldText(const char* field, std::size_t fieldSize)
{
    if (field == nullptr)
        return {};
    return {field, strnlen(field, fieldSize)};
}

std::wstring_view FieldText(const wchar_t* field, std::size_t fieldSize)
{
    if (field == nullptr)
        return {};
    return {field, wcsnlen(field, fieldSize)};
}
