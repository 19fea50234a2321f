#pragma once
// One fuzz input through the simulated site's readers of what the program sends it, picked by its
// first byte: 0 a JSON message to a decoder, then the decoder's state and its reply; 1 a Tunnel
// VMS operation to a VMS server, then what its screens show. Shared by the fuzzer and the replay of
// kept inputs in the site's tests.

#include <cstddef>
#include <cstdint>

int SimFuzzOneInput(const std::uint8_t* data, std::size_t size);
