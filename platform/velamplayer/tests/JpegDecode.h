#pragma once
// An independent check of the JPEG frames: libjpeg's own decoder.

#include <cstddef>
#include <cstdint>

// False when the bytes are not a JPEG that decodes whole.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height);
