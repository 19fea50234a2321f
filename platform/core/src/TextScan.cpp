// scanf with Microsoft's rules, by rewriting the format in the C library's terms: the widths of
// "%s"/"%c"/"%[" targets and of integers differ between the two.

#include "win/Text.h"

namespace {

// Records which length prefixes stood before a conversion letter. h and l are counted, since "hh"
// and "ll" mean something else than one letter; "I32" leaves no trace, as plain int is already 32
// bits wide.
struct Length {
    int h = 0;
    int l = 0;
    bool w = false;
    bool bigL = false;
    bool i64 = false;
    bool pointerSized = false;
    bool intmax = false;
};

template <class CharT>
Length ReadLength(const CharT*& p)
{
    // Moves the caller's pointer past the prefixes, so it ends on the conversion letter or the
    // terminator. "I64" and "I32" must be tried before a bare 'I', which would otherwise be taken
    // as pointer-sized and leave the digits behind.
    Length length;
    for (;;) {
        if (*p == 'h')
            ++length.h, ++p;
        else if (*p == 'l')
            ++length.l, ++p;
        else if (*p == 'w')
            length.w = true, ++p;
        else if (*p == 'L')
            length.bigL = true, ++p;
        else if (*p == 'I' && p[1] == '6' && p[2] == '4')
            length.i64 = true, p += 3;
        else if (*p == 'I' && p[1] == '3' && p[2] == '2')
            p += 3;
        else if (*p == 'I' || *p == 'z' || *p == 't')
            length.pointerSized = true, ++p;
        else if (*p == 'j')
            length.intmax = true, ++p;
        else
            return length;
    }
}

template <class CharT>
std::basic_string<CharT> Widen(const char* text)
{
    return std::basic_string<CharT>(text, text + std::strlen(text));
}

template <class CharT>
const char* IntegerLength(const Length& length)
{
    // The widest request wins. "%I64d" becomes "%lld", "%Id" becomes "%zd", and "%ld" loses its
    // prefix to become "%d", because a C long may be 64 bits here.
    if (length.i64 || length.l >= 2 || length.bigL)
        return "ll";
    if (length.pointerSized)
        return "z";
    if (length.intmax)
        return "j";
    if (length.h >= 2)
        return "hh";
    if (length.h == 1)
        return "h";
    return ""; // "l" alone is LONG, 32-bit
}

template <class CharT>
bool TakesWide(const Length& length, CharT conversion)
{
    // An explicit prefix beats the letter's case, with h checked first. Without a prefix, lower
    // case follows the format's own width and upper case means the other: L"%s" fills wide text,
    // L"%S" narrow, and in a narrow format it is the reverse.
    if (length.h > 0)
        return false;
    if (length.l > 0 || length.w)
        return true;
    bool lower = conversion == 's' || conversion == 'c' || conversion == '[';
    return std::is_same_v<CharT, wchar_t> ? lower : !lower;
}

template <class CharT>
std::basic_string<CharT> ToC(const CharT* format)
{
    // Rewrites one conversion at a time and copies the rest as it stands. For example L"%5s %ld"
    // comes out as L"%5ls %d". A null format gives an empty string.
    std::basic_string<CharT> out;
    if (format == nullptr)
        return out;
    const CharT* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        if (*p == '*')
            out += *p++;
        while (*p >= '0' && *p <= '9')
            out += *p++;
        Length length = ReadLength(p);
        // The format ended inside a conversion; what was copied so far, such as a lone '%', stays
        // in the result.
        if (*p == 0)
            break;
        CharT conversion = *p++;
        switch (conversion) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'n':
            out += Widen<CharT>(IntegerLength<CharT>(length));
            out += conversion;
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            out += Widen<CharT>(length.bigL ? "L" : length.l > 0 ? "l" : "");
            out += conversion;
            break;
        case 's': case 'S': case 'c': case 'C': case '[': {
            if (TakesWide(length, conversion))
                out += CharT('l');
            // C has no separate capital letters for this purpose, so the width now lives in the
            // 'l' and the letter is folded to lower case.
            CharT lower = conversion == 'S' ? CharT('s') : conversion == 'C' ? CharT('c') : conversion;
            out += lower;
            if (lower == '[') {
                // The set runs to the first ']' that is not its first member.
                if (*p == '^')
                    out += *p++;
                // In "[^]a]" the first ']' belongs to the set and the second closes it. An
                // unclosed set is copied up to the terminator.
                if (*p == ']')
                    out += *p++;
                while (*p && *p != ']')
                    out += *p++;
                if (*p == ']')
                    out += *p++;
            }
            break;
        }
        default:
            out += conversion;
            break;
        }
    }
    return out;
}

} // namespace

std::wstring WinScanFormatToC(const wchar_t* format) { return ToC(format); }
std::string WinScanFormatToC(const char* format) { return ToC(format); }

int WinVswscanf(const wchar_t* text, const wchar_t* format, va_list args)
{
    if (text == nullptr || format == nullptr)
        return EOF;
    // The rewritten format is a temporary that lives until the call returns, so its c_str() stays
    // valid throughout the scan.
    return std::vswscanf(text, ToC(format).c_str(), args);
}

int WinVsscanf(const char* text, const char* format, va_list args)
{
    if (text == nullptr || format == nullptr)
        return EOF;
    return std::vsscanf(text, ToC(format).c_str(), args);
}

int WinSwscanf(const wchar_t* text, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = WinVswscanf(text, format, args);
    va_end(args);
    return result;
}

int WinSscanf(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = WinVsscanf(text, format, args);
    va_end(args);
    return result;
}
