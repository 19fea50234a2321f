#include "recording/ScaleRegion.h"

#include <algorithm>
#include <cstdlib>

namespace recording {

void ScaleRegion(const VideoFrame& source, std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom, VideoFrame& target)
{
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    int x0 = std::clamp(std::min(left, right), 0, source.width - 1);
    int y0 = std::clamp(std::min(top, bottom), 0, source.height - 1);
    int width = std::clamp(std::abs(right - left), 1, source.width - x0);
    int height = std::clamp(std::abs(bottom - top), 1, source.height - y0);
    for (int y = 0; y < target.height; ++y) {
        const std::uint32_t* row =
            source.pixels + static_cast<std::size_t>(y0 + static_cast<std::int64_t>(y) * height / target.height) * source.stride;
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x)
            out[x] = row[x0 + static_cast<std::int64_t>(x) * width / target.width];
    }
}

}  // namespace recording
