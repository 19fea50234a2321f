/*
 * Sorts small arrays in place, orders byte strings and splits a text into tokens. The four sorts
 * share ExchangeSort, which knows only positions: each passes its own test and exchange, and the
 * exchange moves both arrays so that rows stay together. NextToken keeps its place between calls
 * in the caller's context pointer.
 */
#include "SharedUtils.h"

#include "win/Time.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <utility>

namespace {

// The one exchange sort behind all four: compare the element at p with every later one and
// exchange when the later one sorts first.
template <class Less, class Swap>
void ExchangeSort(int first, int last, Less less, Swap swap)
{
    // After each pass slot p holds the smallest element left: 3,1,2 becomes 1,3,2 and then 1,2,3.
    // The order of equal keys can still change, as 2a,2b,1 ends as 1,2b,2a.
    for (int p = first; p < last; ++p)
        for (int q = p + 1; q <= last; ++q)
            if (less(q, p))
                swap(p, q);
}

void SwapSlots(char (*texts)[kNameSlotSize], int p, int q)
{
    char held[kNameSlotSize];
    std::memcpy(held, texts[p], kNameSlotSize);
    std::memcpy(texts[p], texts[q], kNameSlotSize);
    std::memcpy(texts[q], held, kNameSlotSize);
}

} // namespace

void SortInts(int* values, int first, int last)
{
    if (values == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return values[q] < values[p]; },
                 [&](int p, int q) { std::swap(values[p], values[q]); });
}

void SortIntsWithPartner(int* keys, int* partner, int first, int last)
{
    if (keys == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return keys[q] < keys[p]; },
                 [&](int p, int q) {
                     std::swap(keys[p], keys[q]);
                     if (partner != nullptr)
                         std::swap(partner[p], partner[q]);
                 });
}

void SortNameRecords(int* partner, char (*texts)[kNameSlotSize], int first, int last)
{
    if (texts == nullptr)
        return;
    // Result 2 means the earlier text sorts after the later one.
    ExchangeSort(first, last, [&](int q, int p) { return CompareNameText(texts[p], texts[q]) == 2; },
                 [&](int p, int q) {
                     SwapSlots(texts, p, q);
                     if (partner != nullptr)
                         std::swap(partner[p], partner[q]);
                 });
}

void SortNamesByIntKey(char (*texts)[kNameSlotSize], int* keys, int first, int last)
{
    if (keys == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return keys[q] < keys[p]; },
                 [&](int p, int q) {
                     std::swap(keys[p], keys[q]);
                     if (texts != nullptr)
                         SwapSlots(texts, p, q);
                 });
}

int CompareNameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return -1;
    const int order = std::strcmp(a, b);  // compares as unsigned char
    if (order == 0)
        return 0;
    // strcmp promises only the sign of its result, so the sign is mapped to fixed codes.
    return order < 0 ? 1 : 2;
}

char* NextToken(char* text, const char* delimiters, char** context)
{
    if (context == nullptr || delimiters == nullptr)
        return nullptr;
    char* position = text != nullptr ? text : *context;
    if (position == nullptr)
        return nullptr;
    // Skipping the whole run means no empty tokens: ",,a,b" split at "," gives "a", then "b", then
    // null.
    position += std::strspn(position, delimiters);
    if (*position == '\0') {
        *context = nullptr;
        return nullptr;
    }
    char* token = position;
    position += std::strcspn(position, delimiters);
    // A token that reaches the end leaves a null context, so the next call with a null text
    // returns null. Otherwise the delimiter is overwritten, so the text must be writable.
    if (*position == '\0') {
        *context = nullptr;
    } else {
        *position = '\0';
        *context = position + 1;
    }
    return token;
}
