#pragma once
// One input of the fuzzer of the recording and talk readers: the first byte picks the reader.

#include <cstddef>
#include <cstdint>

int RecordingFuzzOneInput(const std::uint8_t* data, std::size_t size);
