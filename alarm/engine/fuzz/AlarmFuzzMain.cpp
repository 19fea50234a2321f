/*
 * Gives libFuzzer its entry point and passes each input on unchanged.
 */
#include "AlarmFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return AlarmFuzzOneInput(data, size);
}
