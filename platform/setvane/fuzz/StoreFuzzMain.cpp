/*
 * Passes each libFuzzer input unchanged to the shared entry function.
 */
#include "StoreFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return StoreFuzzOneInput(data, size);
}
