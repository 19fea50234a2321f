#pragma once
// One input of the fuzzer of the bitmap pack reader: the input is a pack file's bytes. Shared by
// the fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int PackFuzzOneInput(const std::uint8_t* data, std::size_t size);
