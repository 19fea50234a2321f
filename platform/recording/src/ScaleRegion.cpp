#include "recording/ScaleRegion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    // Every pane row takes the same columns, and neighbouring rows often the same source row: the
    // columns are worked out once, and a repeated row is copied whole.
    std::vector<int> columns(static_cast<std::size_t>(target.width));
    for (int x = 0; x < target.width; ++x)
        columns[static_cast<std::size_t>(x)] =
            x0 + static_cast<int>(static_cast<std::int64_t>(x) * width / target.width);
    int previousRow = -1;
    for (int y = 0; y < target.height; ++y) {
        const int sourceRow = y0 + static_cast<int>(static_cast<std::int64_t>(y) * height / target.height);
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(y) * target.stride;
        if (sourceRow == previousRow) {
            std::memcpy(out, out - target.stride, static_cast<std::size_t>(target.width) * sizeof *out);
            continue;
        }
        const std::uint32_t* row = source.pixels + static_cast<std::size_t>(sourceRow) * source.stride;
        for (int x = 0; x < target.width; ++x)
            out[x] = row[columns[static_cast<std::size_t>(x)]];
        previousRow = sourceRow;
    }
}

}  // namespace recording
