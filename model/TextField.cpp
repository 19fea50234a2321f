/*
 * Copies text into a fixed-size field and cuts what does not fit.
 */
#include "model/TextField.h"

#include <cstring>

#include "win/Utf.h"

void CopyTextField(char* field, std::size_t fieldSize, const char* text)
{
    if (field == nullptr || fieldSize == 0)
        return;
    if (text == nullptr) {
        field[0] = '\0';
        return;
    }
    std::string_view source(text, strnlen(text, fieldSize));
    // With a 32-byte field, 31 bytes fit whole; a longer text is cut to at most 31, leaving room
    // for the terminator.
    std::size_t length = source.size() < fieldSize ? source.size() : Utf8PrefixLength(source, fieldSize - 1);
    std::memmove(field, text, length);
    field[length] = '\0';
}
