/*
 * Provides Win32 and Microsoft CRT text calls where narrow text is UTF-8: code page conversion,
 * comparison, case mapping, number parsing and printing, and bounded copies. Many public functions
 * are thin wrappers that pick a character type, limit or radix and pass the work to templates in
 * the unnamed namespace. The *_s functions write through CopyBounded, which relies on its callers
 * having checked the pointers and size. Both code page conversions build their result in a
 * temporary string before measuring it, and fail with 0 plus a per-thread error code.
 */
#include "win/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <locale.h>

namespace {

// One value per thread, so a failure on one thread cannot overwrite the code another is about to
// read. Successful calls leave it alone, so it means something only after a call has reported
// failure.
thread_local DWORD lastError = ERROR_SUCCESS;

// Records the error and yields the 0 that both conversion functions return on failure, so a check
// can do both in one return statement.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

bool IsUtf8CodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_UTF7; }

// Accepts code points up to 0x10FFFF outside the surrogate range. The unsigned cast also rejects a
// negative wchar_t, which becomes a huge value.
bool IsValidScalar(wchar_t c)
{
    auto value = static_cast<std::uint32_t>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

template <class CharT>
int Sign(CharT a, CharT b)
{
    using U = std::make_unsigned_t<CharT>;
    // Compares as unsigned, so that where char is signed a byte such as 0xC3 still sorts after
    // ASCII instead of before it.
    return static_cast<U>(a) < static_cast<U>(b) ? -1 : static_cast<U>(a) > static_cast<U>(b) ? 1 : 0;
}

// Ordinal comparison of the lower-cased units. It stops at the first difference or at a
// terminator, so a count of SIZE_MAX means "to the end" and a count of 0 compares nothing and
// returns 0. When both strings end together, x and y are both 0 and Sign gives 0.
template <class CharT>
int CompareNoCase(const CharT* a, const CharT* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        CharT x = WinToLower(a[i]);
        CharT y = WinToLower(b[i]);
        if (x != y || x == 0)
            return Sign(x, y);
    }
    return 0;
}

template <class CharT>
CharT* MapInPlace(CharT* text, CharT (*map)(CharT))
{
    if (text)
        for (CharT* p = text; *p; ++p)
            *p = map(*p);
    return text;
}

// Decimal text to a saturated integer in [low, high].
template <class CharT>
long long ParseInteger(const CharT* text, long long low, long long high)
{
    // Null text, or text without digits after the optional blanks and sign, gives 0. Parsing stops
    // quietly at the first character that is not a digit.
    if (text == nullptr)
        return 0;
    while (*text && WinIsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // The largest magnitude allowed for this sign. Adding 1 before negating avoids overflow when
    // low is the smallest long long; for low = -2147483648 it gives 2147483647 + 1 = 2147483648.
    unsigned long long limit = negative ? static_cast<unsigned long long>(-(low + 1)) + 1 : static_cast<unsigned long long>(high);
    unsigned long long value = 0;
    bool overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        unsigned digit = static_cast<unsigned>(*text - '0');
        // Tests value * 10 + digit > limit without computing it. With limit 2147483647 and value
        // 214748364, digit 7 gives (limit - 7) / 10 = 214748364 and passes, while digit 8 gives
        // 214748363 and overflows. The flag stays set for the rest of the digits.
        if (value > (limit - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (overflow)
        return negative ? low : high;
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the smallest long long,
    // which a signed negation could not produce.
    return negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
}

// Collects digits from the lowest up, then reverses them; the sign is added last so that it ends
// up in front. A radix outside 2 to 36 gives an empty string.
template <class CharT>
std::basic_string<CharT> ToText(unsigned long long magnitude, bool negative, int radix)
{
    std::basic_string<CharT> out;
    if (radix < 2 || radix > 36)
        return out;
    // The body runs at least once, so zero comes out as "0" rather than as an empty string.
    do {
        int digit = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        out += static_cast<CharT>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (negative)
        out += CharT('-');
    std::reverse(out.begin(), out.end());
    return out;
}

// Signed values show a sign only in radix 10; other radices show the bits of the value's own width.
template <class CharT, class Int>
std::basic_string<CharT> SignedToText(Int value, int radix)
{
    using U = std::make_unsigned_t<Int>;
    // Finds the magnitude without negating a signed value, which would overflow for the minimum.
    // For a 32-bit -5 the unsigned form is 4294967291; subtracting it from 0 in 64 bits and
    // keeping the low 32 bits leaves 5.
    if (radix == 10 && value < 0)
        return ToText<CharT>((0 - static_cast<unsigned long long>(static_cast<U>(value))) & static_cast<U>(-1), true, radix);
    // Converting to the unsigned type of the same width first prevents sign extension: a 32-bit -1
    // in radix 16 is "ffffffff", not sixteen digits.
    return ToText<CharT>(static_cast<U>(value), false, radix);
}

// Wide text may be cut after any unit; the narrow overload asks Utf8PrefixLength instead, so a
// multi-byte character is not split.
size_t FitLength(const wchar_t*, size_t length, size_t room) { return std::min(length, room); }
size_t FitLength(const char* text, size_t length, size_t room)
{
    return Utf8PrefixLength(std::string_view(text, length), room);
}

// Tests the limit before reading, so text without a terminator is never read past limit units. A
// result equal to limit means no terminator was found.
template <class CharT>
size_t Length(const CharT* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

// Copies up to count characters of source to dest + offset within size; the core of the *_s copies.
template <class CharT>
errno_t CopyBounded(CharT* dest, size_t size, size_t offset, const CharT* source, size_t count)
{
    size_t length = Length(source, count);
    // Requires offset < size, or the subtraction wraps to a huge room. Copy passes offset 0 with a
    // nonzero size, and Append has already found a terminator inside the buffer. The 1 is kept for
    // the new terminator.
    size_t room = size - offset - 1;
    size_t fit = length <= room ? length : FitLength(source, length, room);
    std::copy(source, source + fit, dest + offset);
    dest[offset + fit] = 0;
    // A source that does not fit still leaves a terminated prefix. With size 4 and source "abcde",
    // room is 3, dest becomes "abc" and the return value tells the caller it was cut.
    if (fit == length)
        return 0;
    return count == _TRUNCATE ? STRUNCATE : ERANGE;
}

template <class CharT>
errno_t Copy(CharT* dest, size_t size, const CharT* source, size_t count)
{
    if (dest == nullptr || size == 0)
        return EINVAL;
    // A null source is accepted only when nothing was to be copied. In both cases dest ends up
    // empty, so the caller never reads stale text.
    if (source == nullptr) {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    return CopyBounded(dest, size, 0, source, count);
}

template <class CharT>
errno_t Append(CharT* dest, size_t size, const CharT* source, size_t count)
{
    if (dest == nullptr || size == 0)
        return EINVAL;
    // Looks for the end of the current text only within size. Without a terminator there is no
    // place to append, so the buffer is emptied and EINVAL returned, as for a null source.
    size_t existing = Length(dest, size);
    if (existing == size || source == nullptr) {
        dest[0] = 0;
        return EINVAL;
    }
    return CopyBounded(dest, size, existing, source, count);
}

template <class CharT, class Int>
errno_t ToTextBounded(Int value, CharT* buffer, size_t size, int radix)
{
    if (buffer == nullptr || size == 0)
        return EINVAL;
    // Checked here because ToText answers a bad radix with an empty string, which would otherwise
    // be copied and reported as success.
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return EINVAL;
    }
    auto text = SignedToText<CharT>(value, radix);
    // The count is the text's own length, so a number that does not fit is reported as ERANGE and
    // not as STRUNCATE.
    return CopyBounded(buffer, size, 0, text.c_str(), text.size());
}

// Takes no size, so the caller must supply room for the longest result: in radix 2 that is 33
// characters for a 32-bit value and 65 for a 64-bit one, terminator included. A bad radix writes
// an empty string.
template <class CharT, class Int>
CharT* ToTextUnbounded(Int value, CharT* buffer, int radix)
{
    if (buffer == nullptr)
        return buffer;
    auto text = SignedToText<CharT>(value, radix);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
    return buffer;
}

} // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// Both system code pages are reported as UTF-8, which matches the conversions below: they use
// UTF-8 whatever code page is passed.
UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar, int cchWideChar)
{
    (void)codePage;
    // Rejects null or empty input, a length below -1, a missing output buffer with a nonzero size,
    // and converting a buffer onto itself.
    if (multiByte == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0
        || (wideChar == nullptr && cchWideChar != 0)
        || static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar))
        return Fail(ERROR_INVALID_PARAMETER);
    // A length of -1 includes the terminator in the input, so it is converted and counted too.
    // With an explicit length no terminator is added to the output.
    size_t length = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    std::string_view input(multiByte, length);
    std::wstring wide = Utf8ToWide(input);
    // Malformed input decodes to U+FFFD, so it is exactly the input that does not re-encode to itself.
    if ((flags & MB_ERR_INVALID_CHARS) && WideToUtf8(wide) != input)
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (wide.size() > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(wide.size());
    // A size of 0 is a query: the caller gets the length to allocate and nothing is written. A
    // buffer that is too small is also left untouched.
    if (cchWideChar == 0)
        return needed;
    if (needed > cchWideChar)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(wide.begin(), wide.end(), wideChar);
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte, int cbMultiByte,
    LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    // Matters for the default character arguments, which are refused for the explicit UTF code
    // pages but accepted for others such as CP_ACP, even though the output is UTF-8 in both cases.
    bool utf8 = IsUtf8CodePage(codePage);
    if (wideChar == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0
        || (multiByte == nullptr && cbMultiByte != 0)
        || static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar)
        || (utf8 && (defaultChar != nullptr || usedDefaultChar != nullptr)))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t length = cchWideChar == -1 ? std::wcslen(wideChar) + 1 : static_cast<size_t>(cchWideChar);
    std::wstring_view input(wideChar, length);
    bool invalid = !std::all_of(input.begin(), input.end(), IsValidScalar);
    if (invalid && (flags & WC_ERR_INVALID_CHARS))
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    std::string narrow;
    // Valid input is encoded in one go. Invalid input goes the same way for the UTF code pages,
    // which take no caller-supplied replacement.
    if (!invalid || utf8) {
        narrow = WideToUtf8(input);
    } else {
        // The ANSI code page's default character stands for what cannot be encoded, as on Windows.
        char replacement = defaultChar != nullptr && *defaultChar != 0 ? *defaultChar : '?';
        // Encodes one character at a time so that each invalid one can be swapped for the
        // replacement while its neighbours are kept.
        for (wchar_t c : input) {
            if (IsValidScalar(c))
                narrow += WideToUtf8(std::wstring_view(&c, 1));
            else
                narrow += replacement;
        }
    }
    // Set before the size checks, so the caller gets it from a size query or a failed copy as
    // well.
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = invalid ? TRUE : FALSE;
    if (narrow.size() > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(narrow.size());
    if (cbMultiByte == 0)
        return needed;
    if (needed > cbMultiByte)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(narrow.begin(), narrow.end(), multiByte);
    return needed;
}

int lstrlenW(LPCWSTR text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }
int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// The copy is unbounded, so dest must already have room for source and its terminator. A null
// argument returns null and leaves dest as it was.
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR source)
{
    if (dest == nullptr || source == nullptr)
        return nullptr;
    return std::wcscpy(dest, source);
}

LPSTR lstrcpyA(LPSTR dest, LPCSTR source)
{
    if (dest == nullptr || source == nullptr)
        return nullptr;
    return std::strcpy(dest, source);
}

// maxLength counts the terminator, so at most maxLength - 1 units are copied: with 4, "abcdef"
// becomes "abc". A null source has length 0 and leaves an empty string.
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR source, int maxLength)
{
    if (dest == nullptr || maxLength <= 0)
        return dest;
    size_t length = source ? Length(source, static_cast<size_t>(maxLength - 1)) : 0;
    std::copy(source, source + length, dest);
    dest[length] = 0;
    return dest;
}

LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int maxLength)
{
    if (dest == nullptr || maxLength <= 0)
        return dest;
    size_t length = source ? Length(source, static_cast<size_t>(maxLength - 1)) : 0;
    std::copy(source, source + length, dest);
    dest[length] = 0;
    return dest;
}

LPWSTR lstrcatW(LPWSTR dest, LPCWSTR source)
{
    if (dest == nullptr || source == nullptr)
        return nullptr;
    return std::wcscat(dest, source);
}

LPSTR lstrcatA(LPSTR dest, LPCSTR source)
{
    if (dest == nullptr || source == nullptr)
        return nullptr;
    return std::strcat(dest, source);
}

// A null string sorts before every other string, as on Windows.
int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    // An ordinal comparison, not a linguistic one. The result is reduced to -1, 0 or 1 because the
    // C library promises only its sign.
    int r = std::wcscmp(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpA(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    int r = std::strcmp(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    return CompareNoCase(a, b, SIZE_MAX);
}

int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    return CompareNoCase(a, b, SIZE_MAX);
}

// A fixed mapping that ignores the process locale, so case-insensitive comparisons give the same
// answer everywhere. Characters outside the listed ranges come back unchanged.
wchar_t WinToLower(wchar_t c)
{
    auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? c + 32 : c;
    // Blocks whose lower-case letters sit 32 places higher. The exclusions are positions inside a
    // block that have no such partner, such as the multiplication sign 0xD7.
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7) || (u >= 0x391 && u <= 0x3AB && u != 0x3A2) || (u >= 0x410 && u <= 0x42F)
        || (u >= 0xFF21 && u <= 0xFF3A))
        return c + 32;
    if (u >= 0x400 && u <= 0x40F)
        return c + 80;
    // Must come before the even/odd rule below, which would turn 0x130 into 0x131.
    if (u == 0x130)
        return L'i';
    if (u == 0x178)
        return 0xFF;
    // Here the cases alternate with upper case on even values, so 0x100 becomes 0x101. In the next
    // group upper case is odd, so 0x139 becomes 0x13A.
    if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177) || (u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF))
        return u % 2 == 0 ? c + 1 : c;
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
        return u % 2 == 1 ? c + 1 : c;
    switch (u) {
    case 0x386: return 0x3AC;
    case 0x388: case 0x389: case 0x38A: return c + 37;
    case 0x38C: return 0x3CC;
    case 0x38E: case 0x38F: return c + 63;
    default: return c;
    }
}

wchar_t WinToUpper(wchar_t c)
{
    auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80)
        return u >= 'a' && u <= 'z' ? c - 32 : c;
    // 0x3C2 is left out because subtracting 32 would give 0x3A2; the switch below maps it to 0x3A3
    // instead.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7) || (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) || (u >= 0x430 && u <= 0x44F)
        || (u >= 0xFF41 && u <= 0xFF5A))
        return c - 32;
    if (u >= 0x450 && u <= 0x45F)
        return c - 80;
    if (u == 0xFF)
        return 0x178;
    // Returned unchanged before the odd/even rule, which would otherwise turn it into 0x130.
    if (u == 0x131)
        return c;
    if ((u >= 0x101 && u <= 0x137) || (u >= 0x14B && u <= 0x177) || (u >= 0x461 && u <= 0x481) || (u >= 0x48B && u <= 0x4BF))
        return u % 2 == 1 ? c - 1 : c;
    if ((u >= 0x13A && u <= 0x148) || (u >= 0x17A && u <= 0x17E))
        return u % 2 == 0 ? c - 1 : c;
    switch (u) {
    case 0x3C2: return 0x3A3;
    case 0x3AC: return 0x386;
    case 0x3AD: case 0x3AE: case 0x3AF: return c - 37;
    case 0x3CC: return 0x38C;
    case 0x3CD: case 0x3CE: return c - 63;
    default: return c;
    }
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters survive. The narrow
// comparisons therefore treat accented letters as case-sensitive.
char WinToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char WinToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool WinIsSpace(wchar_t c)
{
    auto u = static_cast<std::uint32_t>(c);
    return u == ' ' || (u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A)
        || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// ASCII blanks only: bytes such as 0x85 and 0xA0, blanks in the wide version, can be part of a
// UTF-8 character here.
bool WinIsSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// With a null argument the call goes to lstrcmpiW purely for its null ordering; CompareNoCase
// needs two real strings.
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return a && b ? CompareNoCase(a, b, SIZE_MAX) : lstrcmpiW(a, b); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) { return a && b ? CompareNoCase(a, b, count) : lstrcmpiW(a, b); }
int _stricmp(const char* a, const char* b) { return a && b ? CompareNoCase(a, b, SIZE_MAX) : lstrcmpiA(a, b); }
int _strnicmp(const char* a, const char* b, size_t count) { return a && b ? CompareNoCase(a, b, count) : lstrcmpiA(a, b); }

// Naming the template argument selects the matching overload of WinToLower for the function
// pointer.
wchar_t* _wcslwr(wchar_t* text) { return MapInPlace<wchar_t>(text, WinToLower); }
wchar_t* _wcsupr(wchar_t* text) { return MapInPlace<wchar_t>(text, WinToUpper); }
char* _strlwr(char* text) { return MapInPlace<char>(text, WinToLower); }
char* _strupr(char* text) { return MapInPlace<char>(text, WinToUpper); }

// Out-of-range text saturates: "99999999999" gives 2147483647.
int _wtoi(const wchar_t* text) { return static_cast<int>(ParseInteger(text, INT_MIN, INT_MAX)); }
LONG _wtol(const wchar_t* text) { return static_cast<LONG>(ParseInteger(text, INT32_MIN, INT32_MAX)); }
__int64 _wtoi64(const wchar_t* text) { return ParseInteger(text, INT64_MIN, INT64_MAX); }
__int64 _atoi64(const char* text) { return ParseInteger(text, INT64_MIN, INT64_MAX); }

// Read in the "C" locale whatever locale the process runs in, so "1.5" is always one and a half.
double _wtof(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    // Created once on first use and kept for the life of the process. If creation fails, parsing
    // falls back to the current locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale ? wcstod_l(text, nullptr, cLocale) : std::wcstod(text, nullptr);
}

wchar_t* _itow(int value, wchar_t* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
wchar_t* _ltow(LONG value, wchar_t* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
wchar_t* _ultow(ULONG value, wchar_t* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
wchar_t* _ui64tow(UINT64 value, wchar_t* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
char* _itoa(int value, char* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
char* _ltoa(LONG value, char* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
char* _ultoa(ULONG value, char* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
char* _i64toa(__int64 value, char* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }
char* _ui64toa(UINT64 value, char* buffer, int radix) { return ToTextUnbounded(value, buffer, radix); }

errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }
errno_t _i64tow_s(__int64 value, wchar_t* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }
errno_t _ultow_s(ULONG value, wchar_t* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }
errno_t _itoa_s(int value, char* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }
errno_t _i64toa_s(__int64 value, char* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }
errno_t _ultoa_s(ULONG value, char* buffer, size_t size, int radix) { return ToTextBounded(value, buffer, size, radix); }

// A plain copy asks for the whole source; it is cut with ERANGE, never STRUNCATE.
errno_t wcscpy_s(wchar_t* dest, size_t size, const wchar_t* source) { return Copy(dest, size, source, SIZE_MAX - 1); }
// SIZE_MAX itself is _TRUNCATE, which would make CopyBounded report STRUNCATE, hence the limit one
// below it.
errno_t strcpy_s(char* dest, size_t size, const char* source) { return Copy(dest, size, source, SIZE_MAX - 1); }
// count limits what is taken from source, and stopping there is a success. With size 4 and source
// "abcdef", count 3 gives "abc" and 0, while count 5 gives "abc" and ERANGE.
errno_t wcsncpy_s(wchar_t* dest, size_t size, const wchar_t* source, size_t count) { return Copy(dest, size, source, count); }
errno_t strncpy_s(char* dest, size_t size, const char* source, size_t count) { return Copy(dest, size, source, count); }
errno_t wcscat_s(wchar_t* dest, size_t size, const wchar_t* source) { return Append(dest, size, source, SIZE_MAX - 1); }
errno_t strcat_s(char* dest, size_t size, const char* source) { return Append(dest, size, source, SIZE_MAX - 1); }
// count applies to the appended part, not to the total. With size 6 and dest "ab", appending
// "cdefg" with count 3 gives "abcde" and 0; count 4 gives the same text and ERANGE.
errno_t wcsncat_s(wchar_t* dest, size_t size, const wchar_t* source, size_t count) { return Append(dest, size, source, count); }
errno_t strncat_s(char* dest, size_t size, const char* source, size_t count) { return Append(dest, size, source, count); }
