/*
 * Resizes a video frame into a pixel buffer by picking source pixels, and works out where a
 * picture of a given shape fits in a pane. The two functions share no state.
 */
#include "PaneScaler.h"

#include <algorithm>
#include <vector>

namespace panelux {

void ScaleNearest(const VideoFrame& frame, std::uint32_t* target, int stride, int width, int height)
{
    if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0)
        return;
    if (frame.width == width && frame.height == height) {
        for (int y = 0; y < height; ++y)
            std::copy_n(frame.pixels + static_cast<std::size_t>(y) * frame.stride, width,
                        target + static_cast<std::size_t>(y) * stride);
        return;
    }
    std::vector<int> columns(static_cast<std::size_t>(width));
    // Samples at pixel centres: 2 source columns stretched to 4 give 0, 0, 1, 1. The result stays
    // below frame.width, and the 64-bit product keeps large sizes from overflowing.
    for (int x = 0; x < width; ++x)
        columns[x] = static_cast<int>((static_cast<std::int64_t>(x) * 2 + 1) * frame.width / (2 * width));
    // No source row is -1, so the first row is always built and the copy below has a row above it.
    int previousSource = -1;
    for (int y = 0; y < height; ++y) {
        int sourceRow = static_cast<int>((static_cast<std::int64_t>(y) * 2 + 1) * frame.height / (2 * height));
        std::uint32_t* out = target + static_cast<std::size_t>(y) * stride;
        if (sourceRow == previousSource) {
            // Enlarging repeats rows: copy the row made just before.
            std::copy_n(out - stride, width, out);
            continue;
        }
        const std::uint32_t* in = frame.pixels + static_cast<std::size_t>(sourceRow) * frame.stride;
        for (int x = 0; x < width; ++x)
            out[x] = in[columns[x]];
        previousSource = sourceRow;
    }
}

RECT FitNativeRatio(const RECT& pane, int sourceWidth, int sourceHeight)
{
    int width = pane.right - pane.left;
    int height = pane.bottom - pane.top;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0)
        return pane;
    int fittedWidth = width;
    int fittedHeight = static_cast<int>(static_cast<std::int64_t>(width) * sourceHeight / sourceWidth);
    // A 1920 x 1080 source in a 400 x 200 pane would need height 225, so height becomes 200 and
    // width 355, set in by 22.
    if (fittedHeight > height) {
        fittedHeight = height;
        fittedWidth = static_cast<int>(static_cast<std::int64_t>(height) * sourceWidth / sourceHeight);
    }
    int left = pane.left + (width - fittedWidth) / 2;
    int top = pane.top + (height - fittedHeight) / 2;
    return RECT{left, top, left + fittedWidth, top + fittedHeight};
}

}  // namespace panelux
