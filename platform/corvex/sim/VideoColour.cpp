/*
 * Packs four picture adjustments into one atomic word and applies them in place to a frame's
 * pixels. Each pixel goes through a table for contrast and brightness, then saturation around its
 * own grey, then the hue rotation. Values between these steps may leave 0..255; only the final
 * write clamps them.
 */
#include "VideoColour.h"

#include <algorithm>
#include <cmath>

namespace corvex {

void SharedVideoColour::Set(const VideoColour& colour)
{
    // Clamping comes before the shifts, since a negative value would set bits in the neighbouring
    // bytes.
    auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 100)); };
    packed.store(byte(colour.brightness) | byte(colour.contrast) << 8 | byte(colour.saturation) << 16 |
                 byte(colour.hue) << 24);
}

VideoColour SharedVideoColour::Get() const
{
    const std::uint32_t value = packed.load();
    return VideoColour{static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                       static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 24 & 0xFF)};
}

void ApplyVideoColour(VideoFrame& frame, const VideoColour& colour)
{
    if (colour.Neutral() || frame.pixels == nullptr)
        return;
    const float offset = (colour.brightness - 50) * 128.0f / 50.0f;
    const float contrast = colour.contrast / 50.0f;
    const float saturation = colour.saturation / 50.0f;
    // Rotation about the grey axis (1,1,1) by the hue angle.
    const float angle = (colour.hue - 50) * 3.14159265f / 50.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = (1.0f - c) / 3.0f;
    const float r3 = std::sqrt(1.0f / 3.0f) * s;
    // Each row adds up to c + 3k = 1, so greys pass unchanged. At hue 100 the diagonal is -1/3 and
    // the rest 2/3, which takes pure red to about (0, 170, 170) once clamped.
    const float m[3][3] = {{c + k, k - r3, k + r3}, {k + r3, c + k, k - r3}, {k - r3, k + r3, c + k}};
    // One table per channel value: brightness and contrast do not depend on the pixel's other
    // channels, so they are looked up; saturation and hue are computed per pixel.
    float level[256];
    // Entries are not clamped: at contrast 100 and brightness 50, 200 becomes 72 * 2 + 128 = 272,
    // and saturation still works on the full value.
    for (int v = 0; v < 256; ++v)
        level[v] = (v - 128.0f) * contrast + 128.0f + offset;
    const bool turn = colour.hue != 50;
    for (int y = 0; y < frame.height; ++y) {
        std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t p = row[x];
            float rgb[3] = {level[p >> 16 & 0xFF], level[p >> 8 & 0xFF], level[p & 0xFF]};
            const float grey = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
            for (float& v : rgb)
                v = grey + (v - grey) * saturation;
            if (turn) {
                const float in[3] = {rgb[0], rgb[1], rgb[2]};
                for (int i = 0; i < 3; ++i)
                    rgb[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
            }
            auto out = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
            // The top byte is carried over untouched.
            row[x] = (p & 0xFF000000u) | out(rgb[0]) << 16 | out(rgb[1]) << 8 | out(rgb[2]);
        }
    }
}

}  // namespace corvex
