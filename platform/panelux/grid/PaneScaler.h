#pragma once
// Drawing a pane's video surface at the pane's size: nearest-neighbour scaling, row by row with a
// column table worked out once per row size, and the letterboxed rectangle of native-ratio mode.

#include <cstdint>

#include "video/VideoSurface.h"
#include "win/Types.h"

namespace panelux {

// Scales the frame into a BGRA target of width x height pixels (stride in pixels).
void ScaleNearest(const VideoFrame& frame, std::uint32_t* target, int stride, int width, int height);

// The largest rectangle of the source's aspect ratio centred in the pane; the pane itself when
// the source has no size.
RECT FitNativeRatio(const RECT& pane, int sourceWidth, int sourceHeight);

}  // namespace panelux
