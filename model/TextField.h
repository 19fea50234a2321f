#pragma once
// Fixed-width 8-bit text fields of the model's records: zero-terminated, at most one byte shorter
// than the field, and cut on a character boundary when the text is longer.

#include <cstddef>
#include <string_view>

void CopyTextField(char* field, std::size_t fieldSize, const char* text);

template <std::size_t N>
void CopyTextField(char (&field)[N], const char* text)
{
    CopyTextField(field, N, text);
}

// The text held in a field, never reading past it even when the terminator is missing.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string_view(field, length);
}
