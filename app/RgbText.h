#pragma once
// Colours written as three decimal components "red,green,blue", as the colour file keeps them.

#include "win/Types.h"

#include <cstdint>

// The caller's colour record; every reader writes the parsed colour into it.
struct RgbColor {
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
};

// The default of every colour key.
constexpr const wchar_t* kDefaultRgbText = L"255,52,52";

// Parses "r,g,b"; an empty text leaves the record unchanged and gives false. A missing first comma
// reads blue from the whole text (red and green 0); a missing second comma reads green as 0 and
// blue from the start of the text. Out-of-range components give black.
bool ParseRgbText(RgbColor& color, const wchar_t* text);

// When any component is below 0 or above 255, all three become 0.
void ClampRgb(RgbColor& color);

COLORREF RgbToColorRef(const RgbColor& color);
