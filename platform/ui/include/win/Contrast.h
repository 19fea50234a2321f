#pragma once
// How well a text reads against its background: the contrast ratio of two colours, from 1 (the
// same light) to 21 (black on white). Under 3 a text is hard to read for many people.

#include "win/Types.h"

#include <algorithm>
#include <cmath>

namespace vela::ui {

constexpr double kLeastReadableContrast = 3.0;

// The share of light a colour gives the eye, 0 (black) to 1 (white), from its sRGB channels.
inline double RelativeLuminance(COLORREF color)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) + 0.0722 * linear(GetBValue(color));
}

inline double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline bool Readable(COLORREF text, COLORREF background)
{
    return ContrastRatio(text, background) >= kLeastReadableContrast;
}

// The colour given when it reads on the background, else black or white, whichever reads better.
inline COLORREF ReadableOn(COLORREF background, COLORREF given)
{
    if (Readable(given, background))
        return given;
    return ContrastRatio(RGB(0, 0, 0), background) >= ContrastRatio(RGB(255, 255, 255), background)
               ? RGB(0, 0, 0)
               : RGB(255, 255, 255);
}

// A shade of the second colour that reads with the first: the second itself when it does, else
// it darkened step by step (lightened, beside a dark first colour) until it does. A colour that
// says something keeps it; its partner (the background behind a state's colour, or the text on
// a given background) stays of its kind.
inline COLORREF ReadableShade(COLORREF fixed, COLORREF shade)
{
    const bool darken = RelativeLuminance(fixed) >= 0.18;
    for (int step = 0; step < 32 && !Readable(fixed, shade); ++step) {
        auto move = [darken](int channel) { return darken ? channel * 7 / 8 : channel + (255 - channel + 7) / 8; };
        shade = RGB(move(GetRValue(shade)), move(GetGValue(shade)), move(GetBValue(shade)));
    }
    return shade;
}

}  // namespace vela::ui
