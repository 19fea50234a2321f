/*
 * Expands percent codes into text with fixed English names, so the result does not depend on the
 * process locale. FormatTm handles calendar fields and FormatSpan handles elapsed time; both walk
 * the format once, copy ordinary characters and append each expansion to a local string. The
 * composite date and time codes call FormatTm again with a simpler format. Field values are not
 * validated here: numbers print as given, and only table lookups guard their index.
 */
#include "CTimeFormat.h"

#include <cwchar>

namespace vela_time {

namespace {

constexpr const wchar_t* kDayShort[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kDayLong[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday",
                                       L"Saturday"};
constexpr const wchar_t* kMonthShort[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
constexpr const wchar_t* kMonthLong[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                         L"July",    L"August",   L"September", L"October", L"November", L"December"};

// The width is a minimum passed to the printf star, so longer values are never cut. With width 2,
// the value 5 gives "05"; with dropZeros the width becomes 1 and it gives "5".
void Number(std::wstring& out, long long value, int width, bool dropZeros)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%0*lld", dropZeros ? 1 : width, value);
    out += buffer;
}

// An index outside the table gives "?", so a tm with a bad weekday or month cannot read past the
// array.
const wchar_t* Pick(const wchar_t* const* table, int index, int size)
{
    return index >= 0 && index < size ? table[index] : L"?";
}

// Week of the year with weeks starting on firstDay (0 Sunday, 1 Monday), as %U and %W count them.
int WeekOfYear(const std::tm& t, int firstDay)
{
    // Days since the week last started. For a Sunday January 1 (tm_wday 0, tm_yday 0), firstDay 0
    // gives 0 and week (0 - 0 + 7) / 7 = 1; firstDay 1 gives 6 and week (0 - 6 + 7) / 7 = 0, the
    // days before the first Monday.
    int weekday = (t.tm_wday - firstDay + 7) % 7;
    return (t.tm_yday - weekday + 7) / 7;
}

}  // namespace

std::wstring FormatTm(const wchar_t* format, const std::tm& t, const std::wstring& zone)
{
    std::wstring out;
    if (!format)
        return out;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        bool drop = false;
        // Stepping onto the # leaves p one before the code, just as without the flag, so the next
        // increment serves both cases.
        if (p[1] == L'#') {
            drop = true;
            ++p;
        }
        // A format that ends after % or %# stops here; going on would let the loop's ++p step past
        // the terminator.
        wchar_t code = *++p;
        if (!code)
            break;
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        switch (code) {
        case L'a': out += Pick(kDayShort, t.tm_wday, 7); break;
        case L'A': out += Pick(kDayLong, t.tm_wday, 7); break;
        case L'b': out += Pick(kMonthShort, t.tm_mon, 12); break;
        case L'B': out += Pick(kMonthLong, t.tm_mon, 12); break;
        case L'c':
            if (drop) {
                out += Pick(kDayLong, t.tm_wday, 7);
                out += L", ";
                out += Pick(kMonthLong, t.tm_mon, 12);
                out += L' ';
                Number(out, t.tm_mday, 2, true);
                out += L", ";
                Number(out, t.tm_year + 1900LL, 4, true);
                out += L' ';
                out += FormatTm(L"%H:%M:%S", t, zone);
            } else {
                // The nested formats hold only plain numeric codes, so the recursion goes one
                // level deep.
                out += FormatTm(L"%m/%d/%y %H:%M:%S", t, zone);
            }
            break;
        case L'd': Number(out, t.tm_mday, 2, drop); break;
        case L'H': Number(out, t.tm_hour, 2, drop); break;
        case L'I': Number(out, hour12, 2, drop); break;
        case L'j': Number(out, t.tm_yday + 1, 3, drop); break;
        case L'm': Number(out, t.tm_mon + 1, 2, drop); break;
        case L'M': Number(out, t.tm_min, 2, drop); break;
        case L'p': out += t.tm_hour < 12 ? L"AM" : L"PM"; break;
        case L'S': Number(out, t.tm_sec, 2, drop); break;
        case L'U': Number(out, WeekOfYear(t, 0), 2, drop); break;
        case L'w': Number(out, t.tm_wday, 1, drop); break;
        case L'W': Number(out, WeekOfYear(t, 1), 2, drop); break;
        case L'x':
            if (drop) {
                out += Pick(kDayLong, t.tm_wday, 7);
                out += L", ";
                out += Pick(kMonthLong, t.tm_mon, 12);
                out += L' ';
                Number(out, t.tm_mday, 2, true);
                out += L", ";
                Number(out, t.tm_year + 1900LL, 4, true);
            } else {
                out += FormatTm(L"%m/%d/%y", t, zone);
            }
            break;
        case L'X': out += FormatTm(L"%H:%M:%S", t, zone); break;
        // Years keep their last two digits: 2005 gives 5, printed as "05" or, with the flag, "5".
        case L'y': Number(out, (t.tm_year + 1900LL) % 100, 2, drop); break;
        case L'Y': Number(out, t.tm_year + 1900LL, 4, drop); break;
        case L'z':
        case L'Z': out += zone; break;
        case L'%': out += L'%'; break;
        default:
            // Unknown codes stay as written instead of aborting, so a bad format shows itself.
            out += L'%';
            out += code;
            break;
        }
    }
    return out;
}

std::wstring FormatSpan(const wchar_t* format, long long days, int hours, int minutes, int seconds)
{
    std::wstring out;
    if (!format)
        return out;
    for (const wchar_t* p = format; *p; ++p) {
        // A lone % at the end of the format is copied as an ordinary character, which also keeps
        // the switch below from reading the terminator as a code.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        // Days have no fixed width. A minus sign counts towards the width of the other fields, so
        // -5 hours prints as "-5".
        case L'D': Number(out, days, 1, false); break;
        case L'H': Number(out, hours, 2, false); break;
        case L'M': Number(out, minutes, 2, false); break;
        case L'S': Number(out, seconds, 2, false); break;
        case L'%': out += L'%'; break;
        default:
            out += L'%';
            out += *p;
            break;
        }
    }
    return out;
}

}  // namespace vela_time
