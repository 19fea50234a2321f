#pragma once
// Baseline JPEG of a picture by libjpeg-turbo.

#include <cstdint>
#include <vector>

namespace velamplayer {

// Encodes BGRA pixels (0xAARRGGBB words, rows top-down, stride pixels apart); false on failure.
bool EncodeJpeg(const std::uint32_t* pixels, int width, int height, int stride, int quality,
                std::vector<std::uint8_t>& out);

}  // namespace velamplayer
