#pragma once
// One fuzz input through the alarm centre's iDms readers: the first byte chooses the ".idms" file
// reader (even) or the record builder of event 807's data block (odd), the rest is the input.
// Shared by the fuzzer and the replay of kept inputs.

#include <cstddef>
#include <cstdint>

int IDmsFuzzOneInput(const std::uint8_t* data, std::size_t size);
