#pragma once
// One fuzz input through the record-plan readers: the first byte chooses the record plans (even)
// or the alarm record plans (odd), the rest is the document. Shared by the fuzzer and the replay
// of kept inputs.

#include <cstddef>
#include <cstdint>

int RecordPlanFuzzOneInput(const std::uint8_t* data, std::size_t size);
