#include "corvex/Corvex.h"

#include <cstdlib>

void* NewMemory(int size)
{
    if (size < 0)
        return nullptr;
    // Zero-filled, so that a block handed on half-written never carries stale bytes.
    return std::calloc(1, size == 0 ? 1 : static_cast<std::size_t>(size));
}

void DeleteMemory(void* block)
{
    std::free(block);
}
