#pragma once
// One fuzz input through the document loaders, the Tunnel parser and the printer. The first byte
// chooses the target, the rest is the text. Shared by the fuzzer and the replay of kept inputs.

#include <cstddef>
#include <cstdint>

int ModelFuzzOneInput(const std::uint8_t* data, std::size_t size);
