/*
 * Turns the text values of skin INI files into integers, points, colours and rectangles. The
 * multi-part forms go through SplitInts, which cuts the value at its commas and hands each piece
 * to ToInt, so a bad part ends up as a number and is never reported as an error. The two Read
 * functions fetch one key through the profile API and keep nothing between calls.
 */
#include "SkinValues.h"

#include "win/Profile.h"

#include <climits>
#include <cwctype>

namespace {

// Decimal conversion as the C runtime's _wtoi does it, without its overflow: leading blanks, one
// sign, digits up to the first other character; no digits gives 0.
int ToInt(const wchar_t* text, const wchar_t* end)
{
    while (text < end && std::iswspace(static_cast<wint_t>(*text)))
        ++text;
    bool negative = false;
    if (text < end && (*text == L'+' || *text == L'-'))
        negative = *text++ == L'-';
    long long value = 0;
    for (; text < end && *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        // Pinned one above INT_MAX so that "-2147483648" still reaches INT_MIN after the negation.
        // Pinning inside the loop also keeps a long run of digits from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// Fills up to count integers from the comma-separated parts of the trimmed value.
void SplitInts(const CString& value, int* out, int count)
{
    CString trimmed = value;
    trimmed.Trim();
    const wchar_t* text = trimmed.GetString();
    const wchar_t* end = text + trimmed.GetLength();
    for (int i = 0; i < count; ++i) {
        out[i] = 0;
        // Once the last part is taken, text stands one past end, so "400" read as a point gives
        // 400 and 0. After a trailing comma text equals end, and ToInt gives 0 for the empty
        // piece.
        if (text > end)
            continue;
        const wchar_t* comma = text;
        while (comma < end && *comma != L',')
            ++comma;
        out[i] = ToInt(text, comma);
        text = comma + 1;
    }
}

} // namespace

int ParseSkinInt(const CString& value) { return ToInt(value.GetString(), value.GetString() + value.GetLength()); }

void ParseSkinPoint(const CString& value, int& x, int& y)
{
    int parts[2];
    SplitInts(value, parts, 2);
    x = parts[0];
    y = parts[1];
}

COLORREF ParseSkinColor(const CString& value)
{
    int parts[3];
    SplitInts(value, parts, 3);
    return RGB(parts[0], parts[1], parts[2]);
}

RECT ParseSkinRect(const CString& value)
{
    int parts[4];
    SplitInts(value, parts, 4);
    return RECT{parts[0], parts[1], parts[2], parts[3]};
}

CString ReadSkinString(LPCWSTR section, LPCWSTR key, const CString& iniPath)
{
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(section, key, L"", buffer, 64, iniPath);
    return CString(buffer);
}

int ReadSkinInt(LPCWSTR section, LPCWSTR key, const CString& iniPath)
{
    return static_cast<int>(GetPrivateProfileIntW(section, key, 0, iniPath));
}
