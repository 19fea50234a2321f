/*
 * Passes each libFuzzer input unchanged to the shared INI entry.
 */
#include "ProfileFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ProfileFuzzOneInput(data, size);
}
