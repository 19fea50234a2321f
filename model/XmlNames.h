#pragma once
// Comparing a fixed name field with a caller's name: the caller's text is cut the way it would be
// stored, so that a name longer than the field still finds the record it created.

#include <cstring>

#include "win/Utf.h"

template <std::size_t N>
bool NameEquals(const char (&field)[N], const char* name)
{
    if (name == nullptr)
        return false;
    char stored[N];
    CopyFixedText(stored, name);
    return FieldText(field) == FieldText(stored);
}

// The lowest id in 1..100 that no record of the list holds; 101 when all are taken.
template <class List>
std::uint32_t LowestFreeId(const List& list)
{
    for (std::uint32_t candidate = 1; candidate <= 100; ++candidate) {
        bool taken = false;
        for (const auto* record : list) {
            if (record->id == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
    }
    return 101;
}
