#include "recording/TestPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/Time.h"

namespace recording {
namespace {

// Columns of the printable ASCII characters, bit 0 the top row.
constexpr std::uint8_t kFont[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};

// Where the clock's tenth of a second stands in its text "YYYY-MM-DD HH:MM:SS.t", for the times
// whose year has four digits in any time zone (the first day of 1970 to the last of 9999).
constexpr int kClockTenthColumn = 20;
constexpr std::int64_t kFourDigitYearsFromMs = 86400000;
constexpr std::int64_t kFourDigitYearsToMs = 253402214400000;

constexpr std::uint32_t kBars[8] = {0xFFC0C0C0, 0xFFC0C000, 0xFF00C0C0, 0xFF00C000,
                                    0xFFC000C0, 0xFFC00000, 0xFF0000C0, 0xFF202020};

void FillSpan(VideoFrame& frame, int y, int x0, int x1, std::uint32_t colour)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, frame.width);
    if (y < 0 || y >= frame.height || x0 >= x1)
        return;
    std::uint32_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
    std::fill(row + x0, row + x1, colour);
}

void FillBox(VideoFrame& frame, int x, int y, int width, int height, std::uint32_t colour)
{
    for (int row = std::max(y, 0); row < std::min(y + height, frame.height); ++row)
        FillSpan(frame, row, x, x + width, colour);
}

}  // namespace

void DrawPatternText(VideoFrame& frame, int x, int y, int scale, std::string_view text, std::uint32_t colour)
{
    if (scale <= 0)
        return;
    for (int glyphRow = 0; glyphRow < 7; ++glyphRow) {
        const int top = y + glyphRow * scale;
        for (int py = std::max(top, 0); py < std::min(top + scale, frame.height); ++py) {
            std::uint32_t* row = frame.pixels + static_cast<std::size_t>(py) * frame.stride;
            // Characters wholly left of the frame (a narrow area drawn alone) are skipped at once.
            const std::size_t skipped =
                x < 0 ? std::min(text.size(), static_cast<std::size_t>(-x / (6 * scale))) : std::size_t(0);
            int px = x + static_cast<int>(skipped) * 6 * scale;
            for (unsigned char c : text.substr(skipped)) {
                if (px >= frame.width)
                    break;
                const std::uint8_t* glyph = kFont[(c >= 32 && c < 127 ? c : '?') - 32];
                for (int column = 0; column < 5; ++column) {
                    if (!(glyph[column] & (1u << glyphRow)))
                        continue;
                    // The pixels of one font dot, written in place: a call per dot costs more than the dot.
                    const int from = std::max(px + column * scale, 0);
                    const int to = std::min(px + (column + 1) * scale, frame.width);
                    for (int i = from; i < to; ++i)
                        row[i] = colour;
                }
                px += 6 * scale;
            }
        }
    }
}

namespace {

// The parts of the pattern that move, at a time and size: the band's rows, the bar's columns and
// the caption box in the top left corner, whose clock reads tenths of a second. Two pictures of
// one label and size differ only inside the parts of either.
struct PatternParts {
    int bandTop = 0;
    int bandHeight = 0;
    int barLeft = 0;
    int barWidth = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    int clockTop = 0;  // the clock's line, the box's last: the lines above it stand still
    std::int64_t clockTenths = 0;
};

PatternParts TestPatternParts(int width, int height, const PatternLabel& label, std::int64_t unixMs)
{
    PatternParts parts;
    const unsigned seed = static_cast<unsigned>(label.seed);
    // Only the phase's remainders are used: it wraps instead of overflowing for any time a file holds.
    const std::uint64_t phase = static_cast<std::uint64_t>(unixMs) + static_cast<std::uint64_t>(seed) * 977u;
    parts.bandTop =
        static_cast<int>((phase / 16) % static_cast<std::uint64_t>(std::max(height + height / 6, 1))) - height / 12;
    parts.bandHeight = std::max(height / 12, 2);
    parts.barLeft = static_cast<int>((phase / 8) % static_cast<std::uint64_t>(std::max(width, 1)));
    parts.barWidth = std::max(width / 40, 2);
    const int scale = std::clamp(height / 110, 1, 4);
    const int lineHeight = 9 * scale;
    const int textWidth =
        static_cast<int>(std::max({label.deviceName.size(), label.channelText.size(), std::size_t(23)})) * 6 * scale;
    parts.boxWidth = std::min(textWidth + 4 * scale, width);
    parts.boxHeight = 3 * lineHeight + 2 * scale;
    parts.clockTop = 2 * scale + 2 * lineHeight;
    parts.clockTenths = unixMs / 100;
    return parts;
}

// Draws the pixels that the whole picture at unixMs has inside [left, right) x [top, bottom) of the
// frame, and no other: every part is drawn into a view of that area with its place in the whole, so
// an area drawn alone equals the same area of the picture drawn whole.
void DrawPatternArea(VideoFrame& frame, const PatternLabel& label, std::int64_t unixMs, const PatternParts& parts,
                     int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frame.width);
    bottom = std::min(bottom, frame.height);
    if (left >= right || top >= bottom)
        return;
    VideoFrame view{frame.pixels + static_cast<std::size_t>(top) * frame.stride + left,
                    right - left,
                    bottom - top,
                    frame.stride,
                    frame.sequence,
                    frame.sourceWidth,
                    frame.sourceHeight};
    // A stream's frame has mostly left the caches by its next tick, and a narrow area touches a new
    // line in every row: all of them asked for at once, the misses overlap instead of coming one by one
    // as the stores reach them.
    for (int y = 0; y < view.height; ++y) {
        const std::uint32_t* row = view.pixels + static_cast<std::size_t>(y) * view.stride;
        __builtin_prefetch(row, 1);
        __builtin_prefetch(row + view.width - 1, 1);
    }
    const unsigned seed = static_cast<unsigned>(label.seed);
    // Each channel its own bar order, so that neighbouring panes never look alike.
    std::uint32_t rowPattern[8];
    for (int i = 0; i < 8; ++i)
        rowPattern[i] = kBars[(i * 3 + seed) % 8];
    const int bandY = parts.bandTop - top, bandHeight = parts.bandHeight;
    const int barX = parts.barLeft - left, barWidth = parts.barWidth;
    // A row is either plain or inside the band: each kind is drawn once and copied down the area.
    int plainRow = -1, bandRow = -1;
    for (int y = 0; y < view.height; ++y) {
        const bool inBand = y >= bandY && y < bandY + bandHeight;
        int& drawn = inBand ? bandRow : plainRow;
        if (drawn >= 0) {
            std::uint32_t* out = view.pixels + static_cast<std::size_t>(y) * view.stride;
            const std::uint32_t* in = view.pixels + static_cast<std::size_t>(drawn) * view.stride;
            // The moving bar's columns are a few pixels a row: a call per row would cost more than the row.
            if (view.width > 16)
                std::memcpy(out, in, sizeof(std::uint32_t) * static_cast<std::size_t>(view.width));
            else
                for (int x = 0; x < view.width; ++x)
                    out[x] = in[x];
            continue;
        }
        drawn = y;
        for (int i = 0; i < 8; ++i) {
            std::uint32_t colour = rowPattern[i];
            if (inBand)
                colour = (colour >> 1 & 0x7F7F7F) | 0xFF808080;
            FillSpan(view, y, frame.width * i / 8 - left, frame.width * (i + 1) / 8 - left, colour);
        }
        FillSpan(view, y, barX, barX + barWidth, 0xFFFFFFFF);
    }

    if (left >= parts.boxWidth || top >= parts.boxHeight)
        return;
    const int scale = std::clamp(frame.height / 110, 1, 4);
    const int lineHeight = 9 * scale;
    FillBox(view, -left, -top, parts.boxWidth, parts.boxHeight, 0xFF101010);
    DrawPatternText(view, 2 * scale - left, 2 * scale - top, scale, label.deviceName, 0xFFFFFFFF);
    DrawPatternText(view, 2 * scale - left, 2 * scale + lineHeight - top, scale, label.channelText, 0xFFFFFF40);
    // The clock is the one text that costs a conversion of the time: only when the area shows it.
    if (bottom <= parts.clockTop)
        return;
    char clock[kClockTextSize];
    DrawPatternText(view, 2 * scale - left, parts.clockTop - top, scale, ClockText(unixMs, clock), 0xFF40FF40);
}

}  // namespace

std::string_view ClockText(std::int64_t unixMs, char (&text)[kClockTextSize])
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(unixMs / 1000), &local);
    const int year = local.tm_year + 1900, tenth = static_cast<int>(unixMs % 1000 / 100);
    const int twoDigits[] = {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    const bool plain = year >= 0 && year <= 9999 && tenth >= 0 &&
                       std::all_of(std::begin(twoDigits), std::end(twoDigits), [](int v) { return v >= 0 && v <= 99; });
    if (!plain) {
        const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%d", year, twoDigits[0],
                                         twoDigits[1], twoDigits[2], twoDigits[3], twoDigits[4], tenth);
        return {text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1))};
    }
    // Written digit by digit: the clock is drawn with every frame whose bar crosses the caption, and a
    // formatted print costs more than the rest of the clock.
    char* out = text;
    const auto digits = [&out](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
        out += count;
    };
    const char separators[] = {'-', '-', ' ', ':', ':', '.'};
    digits(year, 4);
    for (int i = 0; i < 5; ++i) {
        *out++ = separators[i];
        digits(twoDigits[i], 2);
    }
    *out++ = separators[5];
    digits(tenth, 1);
    *out = '\0';
    return {text, static_cast<std::size_t>(out - text)};
}

void RenderTestPattern(VideoFrame& frame, const PatternLabel& label, std::int64_t unixMs)
{
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const PatternParts parts = TestPatternParts(frame.width, frame.height, label, unixMs);
    DrawPatternArea(frame, label, unixMs, parts, 0, 0, frame.width, frame.height);
}

void UpdateTestPattern(VideoFrame& frame, const PatternLabel& label, std::int64_t shownMs, std::int64_t unixMs)
{
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const PatternParts was = TestPatternParts(frame.width, frame.height, label, shownMs);
    const PatternParts is = TestPatternParts(frame.width, frame.height, label, unixMs);
    // The rows inside the band at both times change only where the bar and the clock are: only
    // the rows the band left or reached are drawn whole.
    const auto bandRows = [&](int from, int to) {
        DrawPatternArea(frame, label, unixMs, is, 0, from, frame.width, to);
    };
    const int wasBottom = was.bandTop + was.bandHeight, isBottom = is.bandTop + is.bandHeight;
    if (std::max(was.bandTop, is.bandTop) < std::min(wasBottom, isBottom)) {
        bandRows(std::min(was.bandTop, is.bandTop), std::max(was.bandTop, is.bandTop));
        bandRows(std::min(wasBottom, isBottom), std::max(wasBottom, isBottom));
    } else {
        bandRows(was.bandTop, wasBottom);
        bandRows(is.bandTop, isBottom);
    }
    // The bar's two places, one area when they overlap or lie close together.
    const auto barColumns = [&](int from, int to) {
        DrawPatternArea(frame, label, unixMs, is, from, 0, to, frame.height);
    };
    if (std::max(was.barLeft, is.barLeft) <= std::min(was.barLeft, is.barLeft) + is.barWidth + 16) {
        barColumns(std::min(was.barLeft, is.barLeft), std::max(was.barLeft, is.barLeft) + is.barWidth);
    } else {
        barColumns(was.barLeft, was.barLeft + was.barWidth);
        barColumns(is.barLeft, is.barLeft + is.barWidth);
    }
    if (was.clockTenths == is.clockTenths)
        return;
    // Within one second only the clock's last character, the tenth, changes.
    const int scale = std::clamp(frame.height / 110, 1, 4);
    const bool onlyTenth =
        was.clockTenths / 10 == is.clockTenths / 10 && unixMs >= kFourDigitYearsFromMs && unixMs < kFourDigitYearsToMs;
    const int clockLeft = onlyTenth ? 2 * scale + kClockTenthColumn * 6 * scale : 0;
    DrawPatternArea(frame, label, unixMs, is, clockLeft, is.clockTop, is.boxWidth, is.boxHeight);
}

}  // namespace recording
