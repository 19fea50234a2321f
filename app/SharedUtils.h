#pragma once
// Small helpers many windows share: exchange sorts of small arrays, name comparison and a
// restartable tokenizer.

#include "model/LocalDays.h"

#include <cstddef>
#include <cstdint>

// Ascending exchange sorts of the elements first..last (both included). Equal elements are never
// exchanged; the partner array, when given, is exchanged alike. Nothing when the sorted array is
// missing or the range is empty or reversed.
void SortInts(int* values, int first, int last);
void SortIntsWithPartner(int* keys, int* partner, int first, int last);
// Arrays of 256-byte text slots.
constexpr std::size_t kNameSlotSize = 256;
void SortNameRecords(int* partner, char (*texts)[kNameSlotSize], int first, int last);
void SortNamesByIntKey(char (*texts)[kNameSlotSize], int* keys, int first, int last);

// Unsigned byte comparison: 0 equal, 1 a sorts first, 2 a sorts after, -1 a text is missing.
int CompareNameText(const char* a, const char* b);

// The re-entrant tokenizer over an 8-bit text, split in place.
char* NextToken(char* text, const char* delimiters, char** context);
