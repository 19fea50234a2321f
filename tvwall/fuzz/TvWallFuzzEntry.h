#pragma once
// One fuzz input through the TV wall's readers, picked by its first byte: 0 the decoder state
// reply, 1 a decoder plan file (read, written back, turned into a task message), 2 the per-user
// VMS server file, 3 the wall text of event 903. Shared by the fuzzer and the replay of kept
// inputs in the tests. The simulated site's decoders have their own target (corvex_sim_fuzz).

#include <cstddef>
#include <cstdint>

int TvWallFuzzOneInput(const std::uint8_t* data, std::size_t size);
