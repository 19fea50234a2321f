#pragma once
// One input of the fuzzer of the INI reader: the input is an INI file's bytes. Shared by the
// fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int ProfileFuzzOneInput(const std::uint8_t* data, std::size_t size);
