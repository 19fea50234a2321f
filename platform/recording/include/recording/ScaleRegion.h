#pragma once
// Draws a region of one picture into the whole of another, scaled by nearest neighbour: what the
// zoom windows of both players show. The region (left, top, right, bottom, in the source's pixels,
// either corner first) is clipped to the source; an empty one still takes one pixel.

#include <cstdint>

#include "video/VideoSurface.h"

namespace recording {

void ScaleRegion(const VideoFrame& source, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom, VideoFrame& target);

}  // namespace recording
