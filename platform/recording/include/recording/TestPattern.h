#pragma once
// The synthetic picture of a simulated stream or recording: colour bars in an order of the channel's own, a bar
// and a band that move with time, and the device, channel, stream kind and time written over it,
// so that a person can tell channels apart and see that the picture is live. Drawn row by row
// straight into the frame, at the frame's size.

#include <cstdint>
#include <string>
#include <string_view>

#include "video/VideoSurface.h"

namespace recording {

struct PatternLabel {
    std::string deviceName;
    std::string channelText;  // channel name, number and stream kind
    int seed = 0;             // picks the colours and the phase of the movement
};

void RenderTestPattern(VideoFrame& frame, const PatternLabel& label, std::int64_t unixMs);

// Brings a frame that holds the label's pattern at shownMs to its pattern at unixMs by drawing
// only the parts that move (the band's rows, the bar's columns and, when the clock's tenth of a
// second changed, the clock's line): the same pixels as the picture drawn whole.
void UpdateTestPattern(VideoFrame& frame, const PatternLabel& label, std::int64_t shownMs, std::int64_t unixMs);

// The clock's text in the picture, "YYYY-MM-DD HH:MM:SS.t" in the local time zone, written into text.
constexpr std::size_t kClockTextSize = 48;
std::string_view ClockText(std::int64_t unixMs, char (&text)[kClockTextSize]);

// Draws ASCII text (other bytes as '?') with a 5x7 font scaled by scale, clipped to the frame.
void DrawPatternText(VideoFrame& frame, int x, int y, int scale, std::string_view text, std::uint32_t colour);

}  // namespace recording
