#pragma once
// One input of the fuzzer of the picture readers of the drawing layer: the first byte picks the
// reader (a .bmp file, a packed DIB as icons and the clipboard carry it, a PNG), the rest is its data.
// Shared by the fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int DibFuzzOneInput(const std::uint8_t* data, std::size_t size);
