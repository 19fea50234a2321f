#pragma once
// One fuzz input through the administration store's readers, picked by its first byte: 0 the site
// file, 1 the user file (each read, printed and read back), 2 the record plans, 3 the alarm record
// plans (read from a file, printed). Shared by the fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int StoreFuzzOneInput(const std::uint8_t* data, std::size_t size);
