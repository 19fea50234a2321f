#pragma once
// One fuzz input through the readers of the alarm files: the first byte chooses the binary task,
// plan, global or relation file, or the XML alarm tree; the rest is the file. Shared by the fuzzer
// and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int AlarmFuzzOneInput(const std::uint8_t* data, std::size_t size);
