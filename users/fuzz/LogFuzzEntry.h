#pragma once
// One fuzz input through the operation-log parser: the input is one record text of the
// device-logic library, parsed against a small fake organisation and filled into a database row.
// Shared by the fuzzer and the replay of kept inputs in the tests.

#include <cstddef>
#include <cstdint>

int LogFuzzOneInput(const std::uint8_t* data, std::size_t size);
