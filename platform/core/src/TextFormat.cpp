// printf with Microsoft's rules, shared by every formatting front end and by CString::Format.
// Conversions of text are done here (so "%s" and "%S" choose the string width the Windows way);
// numbers go to the C library's snprintf with a spec rebuilt in its own terms.

#include "win/Text.h"

#include <cstdint>
#include <vector>

namespace {

// One parsed conversion, from the "%" up to its letter. Format fills a fresh one each time, so
// nothing carries over to the next conversion.
struct Spec {
    // The flag characters as written, passed on to snprintf for numbers. leftAlign and zeroPad
    // repeat two of them for text, which is padded here.
    std::string flags;
    bool leftAlign = false;
    bool zeroPad = false;
    // -1 means not given, for width and precision alike; a precision of 0 is a real value and has
    // to stay distinct.
    int width = -1;
    int precision = -1;
    // h and l are counted, not just noted, because a doubled letter selects another type: "hh" is
    // a char and "ll" is 64-bit.
    int h = 0;
    int l = 0;
    bool w = false;
    bool bigL = false;
    bool i64 = false;
    bool i32 = false;
    bool pointerSized = false; // I, z, t
    bool intmax = false;       // j
};

template <class CharT>
bool IsDigit(CharT c) { return c >= '0' && c <= '9'; }

// Moves p past all digits but stops adding them once the value reaches 100000000, so the result
// never exceeds 999999999 and fits an int. With no digits it returns 0.
template <class CharT>
int ReadNumber(const CharT*& p)
{
    long long value = 0;
    while (IsDigit(*p)) {
        if (value < 100000000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(value);
}

// Parses the length modifiers at p; Microsoft's I64/I32/I as well as C's.
template <class CharT>
void ReadLength(const CharT*& p, Spec& spec)
{
    // Takes modifiers in any order and number until something else appears. The longer I64 and I32
    // forms are tried before plain I, and each lookahead is read only if the character before it
    // matched, so the terminator is not passed.
    for (;;) {
        if (*p == 'h') {
            ++spec.h, ++p;
        } else if (*p == 'l') {
            ++spec.l, ++p;
        } else if (*p == 'w') {
            spec.w = true, ++p;
        } else if (*p == 'L') {
            spec.bigL = true, ++p;
        } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
            spec.i64 = true, p += 3;
        } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
            spec.i32 = true, p += 3;
        } else if (*p == 'I') {
            spec.pointerSized = true, ++p;
        } else if (*p == 'z' || *p == 't') {
            spec.pointerSized = true, ++p;
        } else if (*p == 'j') {
            spec.intmax = true, ++p;
        } else if (*p == 'q') {
            spec.i64 = true, ++p;
        } else {
            return;
        }
    }
}

// The C spec for a number: flags, width and precision as given, the length the value is passed as.
std::string NumberSpec(const Spec& spec, const char* length, char conversion)
{
    // For example, "%-8.3hd" is rebuilt as "%-8.3lld": the value has already been cut to a short
    // and widened, so only the length modifier changes.
    std::string out = "%" + spec.flags;
    if (spec.width >= 0)
        out += std::to_string(spec.width);
    if (spec.precision >= 0)
        out += "." + std::to_string(spec.precision);
    out += length;
    out += conversion;
    return out;
}

template <class CharT, class Value>
void AppendNumber(std::basic_string<CharT>& out, const std::string& cSpec, Value value)
{
    char small[128];
    // snprintf returns the full length even when it cuts the output, so a long result is detected
    // here and printed again into a heap buffer of exactly that size plus the terminator.
    int n = std::snprintf(small, sizeof small, cSpec.c_str(), value);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof small) {
        // The iterator form of append converts each char to CharT, which lets one narrow snprintf
        // serve wide output too.
        out.append(small, small + n);
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), cSpec.c_str(), value);
    out.append(big.data(), big.data() + n);
}

template <class CharT>
void AppendPadded(std::basic_string<CharT>& out, std::basic_string_view<CharT> text, const Spec& spec)
{
    // Width counts units of the output type, so in narrow output a two-byte character uses two of
    // them. Text already as wide as the field gets no padding and is never cut.
    size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > text.size() ? spec.width - text.size() : 0;
    // Zeros go on the left only; padding on the right is blanks, since trailing zeros would read
    // as part of the content.
    if (!spec.leftAlign)
        out.append(pad, spec.zeroPad ? CharT('0') : CharT(' '));
    out.append(text);
    if (spec.leftAlign)
        out.append(pad, CharT(' '));
}

// Text of either width, converted to the output's width and cut to the precision.
void AppendText(std::wstring& out, std::wstring_view text, const Spec& spec)
{
    // The precision is applied before padding, so "%5.2s" with "abc" gives three blanks and "ab".
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < text.size())
        text = text.substr(0, spec.precision);
    AppendPadded(out, text, spec);
}

void AppendText(std::string& out, std::string_view text, const Spec& spec)
{
    // The precision is a byte limit, moved back to a character boundary: "%.2s" with "aé", three
    // bytes long, prints just "a".
    if (spec.precision >= 0)
        text = text.substr(0, Utf8PrefixLength(text, static_cast<size_t>(spec.precision)));
    AppendPadded(out, text, spec);
}

void AppendText(std::wstring& out, std::string_view text, const Spec& spec)
{
    // Converts first and then calls the overload for the output type, so that width and precision
    // count output units, not source units.
    std::wstring wide = Utf8ToWide(text);
    AppendText(out, std::wstring_view(wide), spec);
}

void AppendText(std::string& out, std::wstring_view text, const Spec& spec)
{
    std::string narrow = WideToUtf8(text);
    AppendText(out, std::string_view(narrow), spec);
}

// Whether a %s/%c-like conversion takes wide text: the lower-case letter takes the format's own
// width, the upper-case one the other; h forces narrow, l and w force wide.
template <class CharT>
bool TakesWide(const Spec& spec, CharT conversion)
{
    // Tested first, so h wins if it is combined with l or w.
    if (spec.h > 0)
        return false;
    if (spec.l > 0 || spec.w)
        return true;
    bool lower = conversion == 's' || conversion == 'c';
    // In a wide format "%s" takes wide text and "%S" narrow; in a narrow format it is the other
    // way round.
    return std::is_same_v<CharT, wchar_t> ? lower : !lower;
}

template <class CharT>
void AppendChar(std::basic_string<CharT>& out, bool wide, int value, const Spec& spec)
{
    // A precision has no meaning for a single character; left in place, "%.0c" would print
    // nothing.
    Spec noPrecision = spec;
    noPrecision.precision = -1;
    if (wide) {
        wchar_t c = static_cast<wchar_t>(value);
        // The view has an explicit length of 1, so a zero character is output like any other
        // instead of ending the text.
        AppendText(out, std::wstring_view(&c, 1), noPrecision);
    } else {
        char c = static_cast<char>(value);
        AppendText(out, std::string_view(&c, 1), noPrecision);
    }
}

template <class CharT>
void AppendString(std::basic_string<CharT>& out, bool wide, const void* text, const Spec& spec)
{
    // A null string prints as "(null)" and still obeys width and precision, so "%.3s" gives "(nu".
    if (text == nullptr) {
        AppendText(out, std::string_view("(null)"), spec);
    } else if (wide) {
        // The view measures up to the terminator before the precision is applied, so the argument
        // must be terminated.
        AppendText(out, std::wstring_view(static_cast<const wchar_t*>(text)), spec);
    } else {
        AppendText(out, std::string_view(static_cast<const char*>(text)), spec);
    }
}

// Reads one argument, whose type must match what the caller passed or later arguments are misread.
// args is a reference so that the position moves on for the next conversion.
template <class CharT>
void AppendSigned(std::basic_string<CharT>& out, const Spec& spec, char conversion, va_list& args)
{
    long long value;
    // The 64-bit forms are tested first. Types shorter than int arrive promoted to int, so the
    // branches for h read an int and cut it: "%hhd" with 300 prints 44.
    if (spec.i64 || spec.l >= 2 || spec.bigL)
        value = va_arg(args, long long);
    else if (spec.pointerSized)
        value = va_arg(args, std::intptr_t);
    else if (spec.intmax)
        value = va_arg(args, std::intmax_t);
    else if (spec.h >= 2)
        value = static_cast<signed char>(va_arg(args, int));
    else if (spec.h == 1)
        value = static_cast<short>(va_arg(args, int));
    else
        value = va_arg(args, int); // LONG is 32-bit, so "l" alone stays 32-bit
    // Every branch has widened its value to long long, so "ll" is the right length for all of
    // them.
    AppendNumber(out, NumberSpec(spec, "ll", conversion), value);
}

// Follows the order of AppendSigned, but widens without a sign: "%x" with -1 prints ffffffff and
// "%hx" prints ffff.
template <class CharT>
void AppendUnsigned(std::basic_string<CharT>& out, const Spec& spec, char conversion, va_list& args)
{
    unsigned long long value;
    if (spec.i64 || spec.l >= 2 || spec.bigL)
        value = va_arg(args, unsigned long long);
    else if (spec.pointerSized)
        value = va_arg(args, std::uintptr_t);
    else if (spec.intmax)
        value = va_arg(args, std::uintmax_t);
    else if (spec.h >= 2)
        value = static_cast<unsigned char>(va_arg(args, unsigned int));
    else if (spec.h == 1)
        value = static_cast<unsigned short>(va_arg(args, unsigned int));
    else
        value = va_arg(args, unsigned int);
    AppendNumber(out, NumberSpec(spec, "ll", conversion), value);
}

// Appends one conversion; false when the letter is unknown.
template <class CharT>
bool AppendConversion(std::basic_string<CharT>& out, Spec& spec, CharT conversion, va_list& args)
{
    switch (conversion) {
    case 'd':
    case 'i':
        AppendSigned(out, spec, static_cast<char>(conversion), args);
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        AppendUnsigned(out, spec, static_cast<char>(conversion), args);
        return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // A long double has to be read and printed as one, since its size in the argument list can
        // differ from that of a double. Both halves of each call must agree.
        if (spec.bigL)
            AppendNumber(out, NumberSpec(spec, "L", static_cast<char>(conversion)), va_arg(args, long double));
        else
            AppendNumber(out, NumberSpec(spec, "", static_cast<char>(conversion)), va_arg(args, double));
        return true;
    case 'c':
    case 'C':
        AppendChar(out, TakesWide(spec, conversion), va_arg(args, int), spec);
        return true;
    case 's':
    case 'S':
        AppendString(out, TakesWide(spec, conversion), va_arg(args, const void*), spec);
        return true;
    case 'p': {
        // Microsoft prints a pointer as all its hexadecimal digits, upper case, without "0x".
        Spec hex;
        hex.flags = "0";
        // Two digits per byte, so with 8-byte pointers the address 0x1234 prints as
        // 0000000000001234.
        hex.width = static_cast<int>(2 * sizeof(void*));
        std::string digits;
        AppendNumber(digits, NumberSpec(hex, "ll", 'X'),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(args, void*))));
        // The digits are already filled with zeros, so any wider field from the format is padded
        // with blanks.
        spec.zeroPad = false;
        AppendText(out, std::string_view(digits), spec);
        return true;
    }
    case 'n':
        // Writing through a format is a classic exploit; the pointer is consumed, nothing written.
        va_arg(args, void*);
        return true;
    default:
        // No argument has been read at this point, so the conversions after an unknown letter
        // still line up with theirs.
        return false;
    }
}

// Walks the format once, copying literal runs whole and turning each "%" into a Spec for
// AppendConversion. It advances the caller's args, and a null format gives an empty string.
template <class CharT>
std::basic_string<CharT> Format(const CharT* format, va_list& args)
{
    std::basic_string<CharT> out;
    if (format == nullptr)
        return out;
    const CharT* p = format;
    while (*p) {
        if (*p != '%') {
            const CharT* start = p;
            while (*p && *p != '%')
                ++p;
            out.append(start, p);
            continue;
        }
        ++p;
        if (*p == '%') {
            out += CharT('%');
            ++p;
            continue;
        }
        Spec spec;
        // Zeros are taken as flags here, so a width read afterwards starts with a nonzero digit:
        // "%08d" is flag 0 and width 8.
        for (;; ++p) {
            if (*p == '-')
                spec.leftAlign = true;
            else if (*p == '0')
                spec.zeroPad = true;
            else if (*p != '+' && *p != ' ' && *p != '#')
                break;
            spec.flags += static_cast<char>(*p);
        }
        // A "*" takes its int from the arguments before the value itself, so width, precision and
        // value are read in that order.
        if (*p == '*') {
            ++p;
            int width = va_arg(args, int);
            // A negative width means left alignment with its absolute value. INT32_MIN has no
            // positive counterpart in an int and becomes 0.
            if (width < 0) {
                spec.leftAlign = true;
                spec.flags += '-';
                width = width == INT32_MIN ? 0 : -width;
            }
            spec.width = width;
        } else if (IsDigit(*p)) {
            spec.width = ReadNumber(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                int precision = va_arg(args, int);
                // A negative precision counts as none given, unlike a lone "." which ReadNumber
                // turns into 0.
                spec.precision = precision < 0 ? -1 : precision;
            } else {
                spec.precision = ReadNumber(p);
            }
        }
        ReadLength(p, spec);
        // A format that ends inside a conversion drops the unfinished part: "abc%5" gives "abc".
        if (*p == 0)
            break;
        CharT conversion = *p++;
        // Done after the width is read, because a negative "*" can also switch on left alignment.
        if (spec.leftAlign)
            spec.zeroPad = false;
        // An unknown letter is printed alone, without its "%", flags or width: "%5y" gives "y".
        if (!AppendConversion(out, spec, conversion, args))
            out += conversion;
    }
    return out;
}

// All or nothing: the text is written only if it fits with its terminator, otherwise the buffer is
// emptied and -1 returned. Size 4 holds "abc" but not "abcd".
template <class CharT>
int PrintfS(CharT* buffer, size_t size, const std::basic_string<CharT>& text)
{
    if (buffer == nullptr || size == 0)
        return -1;
    if (text.size() >= size) {
        buffer[0] = 0;
        return -1;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

// The number of code units of text that fit in room, cut at a character boundary for UTF-8.
size_t FitLength(const std::wstring& text, size_t room) { return std::min(text.size(), room); }
size_t FitLength(const std::string& text, size_t room) { return Utf8PrefixLength(text, room); }

template <class CharT>
int PrintfN(CharT* buffer, size_t count, const std::basic_string<CharT>& text)
{
    // No buffer and no count asks for the length the text needs.
    if (buffer == nullptr && count == 0)
        return static_cast<int>(text.size());
    if (buffer == nullptr || count == 0)
        return -1;
    // count includes the terminator. Text that is too long leaves a terminated prefix and returns
    // -1: with count 4, "abcdef" becomes "abc".
    size_t length = FitLength(text, count - 1);
    std::copy(text.begin(), text.begin() + length, buffer);
    buffer[length] = 0;
    return length == text.size() ? static_cast<int>(length) : -1;
}

template <class CharT>
int PrintfNS(CharT* buffer, size_t size, size_t count, const std::basic_string<CharT>& text)
{
    if (buffer == nullptr || size == 0)
        return -1;
    // _TRUNCATE means "as much as the buffer holds", which is what PrintfN does when given the
    // buffer size.
    if (count == _TRUNCATE)
        return PrintfN(buffer, size, text);
    size_t wanted = std::min(text.size(), count);
    // Reaching count is an accepted cut, running out of buffer is not. For "abcdef" with count 3,
    // size 10 leaves "abc" and size 3 leaves an empty string; both return -1.
    if (wanted >= size) {
        buffer[0] = 0;
        return -1;
    }
    size_t length = FitLength(text, wanted);
    std::copy(text.begin(), text.begin() + length, buffer);
    buffer[length] = 0;
    return length == text.size() ? static_cast<int>(length) : -1;
}

} // namespace

std::wstring WinFormatV(const wchar_t* format, va_list args)
{
    va_list copy;
    // Format advances the list it is given, so it works on a copy and the caller's list stays
    // where it was. Where va_list is an array type, the parameter is really a pointer and could
    // not bind to Format's reference at all.
    va_copy(copy, args);
    std::wstring out = Format(format, copy);
    va_end(copy);
    return out;
}

std::string WinFormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    std::string out = Format(format, copy);
    va_end(copy);
    return out;
}

std::wstring WinFormatC(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The list is local to this call, so Format can use it directly without a copy.
    std::wstring out = Format(format, args);
    va_end(args);
    return out;
}

std::string WinFormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = Format(format, args);
    va_end(args);
    return out;
}

// The WinPrintf functions take text that is already formatted and only decide how it fits. Sizes
// are in units of the buffer's character type, not bytes for the wide versions.
int WinPrintfS(wchar_t* buffer, size_t sizeInChars, const std::wstring& text) { return PrintfS(buffer, sizeInChars, text); }
int WinPrintfS(char* buffer, size_t sizeInBytes, const std::string& text) { return PrintfS(buffer, sizeInBytes, text); }
int WinPrintfN(wchar_t* buffer, size_t count, const std::wstring& text) { return PrintfN(buffer, count, text); }
int WinPrintfN(char* buffer, size_t count, const std::string& text) { return PrintfN(buffer, count, text); }
int WinPrintfNS(wchar_t* buffer, size_t sizeInChars, size_t count, const std::wstring& text)
{
    return PrintfNS(buffer, sizeInChars, count, text);
}
int WinPrintfNS(char* buffer, size_t sizeInBytes, size_t count, const std::string& text)
{
    return PrintfNS(buffer, sizeInBytes, count, text);
}
