#pragma once
// The picture adjustments of a simulated channel, on the scale of the client's colour dialog:
// brightness, contrast, saturation and hue 0..100, 50 leaving the picture as it is. The values
// are shared between the simulator, which sets them, and the channel's stream workers, which
// apply them to every frame they render.

#include <atomic>
#include <cstdint>

#include "video/VideoSurface.h"

namespace corvex {

struct VideoColour {
    int brightness = 50;
    int contrast = 50;
    int saturation = 50;
    int hue = 50;

    bool Neutral() const { return brightness == 50 && contrast == 50 && saturation == 50 && hue == 50; }
    static bool InRange(int value) { return value >= 0 && value <= 100; }
};

// One word, so that a worker never sees half an update.
class SharedVideoColour {
public:
    void Set(const VideoColour& colour);
    VideoColour Get() const;

private:
    std::atomic<std::uint32_t> packed{0x32323232u};
};

// Brightness shifts every channel by up to +-128, contrast scales around the middle grey by 0..2,
// saturation scales the distance from the pixel's grey by 0..2 and hue turns the colour around
// the grey axis by up to +-180 degrees.
void ApplyVideoColour(VideoFrame& frame, const VideoColour& colour);

}  // namespace corvex
