/*
 * Turns a colour text into three integers and those into a COLORREF. ParseRgbText trims the text,
 * cuts it at its first two commas, hands the pieces to ReadDecimal and ends with ClampRgb, so a
 * record it fills holds only 0..255. RgbToColorRef checks no range itself and relies on that
 * clamp.
 */
#include "RgbText.h"

#include <cwchar>
#include <cwctype>
#include <string_view>

namespace {

// Leading white space, an optional sign, then digits up to the first non-digit; no digits give 0.
// Values beyond the int range saturate, which the clamp turns into black anyway.
std::int32_t ReadDecimal(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Capped inside the loop so that a long run of digits cannot overflow the 64-bit value:
        // "99999999999" stays at 2147483648 and returns INT32_MAX.
        if (value > INT32_MAX)
            value = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace

bool ParseRgbText(RgbColor& color, const wchar_t* text)
{
    // A text of white space only passes this test and gives black with true.
    if (text == nullptr || *text == L'\0')
        return false;
    std::wstring_view whole(text);
    while (!whole.empty() && std::iswspace(whole.front()))
        whole.remove_prefix(1);
    while (!whole.empty() && std::iswspace(whole.back()))
        whole.remove_suffix(1);

    const std::size_t firstComma = whole.find(L',');
    if (firstComma == std::wstring_view::npos) {
        color.red = 0;
        color.green = 0;
        color.blue = ReadDecimal(whole);
    } else {
        color.red = ReadDecimal(whole.substr(0, firstComma));
        const std::size_t secondComma = whole.find(L',', firstComma + 1);
        if (secondComma == std::wstring_view::npos) {
            color.green = 0;
            color.blue = ReadDecimal(whole);
        } else {
            // The length leaves out both commas: in "255,52,52" they stand at 3 and 6, so two
            // characters from 4 are read.
            color.green = ReadDecimal(whole.substr(firstComma + 1, secondComma - firstComma - 1));
            color.blue = ReadDecimal(whole.substr(secondComma + 1));
        }
    }
    ClampRgb(color);
    return true;
}

void ClampRgb(RgbColor& color)
{
    auto outside = [](std::int32_t value) { return value < 0 || value > 255; };
    if (outside(color.red) || outside(color.green) || outside(color.blue))
        color = RgbColor{0, 0, 0};
}

COLORREF RgbToColorRef(const RgbColor& color)
{
    return RGB(color.red, color.green, color.blue);
}
