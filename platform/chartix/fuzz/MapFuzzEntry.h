#pragma once
// One fuzz input through the map control's document reader: the input is the text of a map
// document. Shared by the fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int MapFuzzOneInput(const std::uint8_t* data, std::size_t size);
