/*
 * The libFuzzer entry point; passes each input unchanged to PackFuzzOneInput.
 */
#include "PackFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return PackFuzzOneInput(data, size);
}
