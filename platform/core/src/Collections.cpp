/*
 * Hashes wide or narrow text by multiplying by 33 and adding each character as unsigned; empty
 * text gives 0.
 */
#include "mfc/Collections.h"

namespace {

template <class CharT>
UINT Hash(std::basic_string_view<CharT> text)
{
    UINT hash = 0;
    for (CharT c : text)
        hash = (hash << 5) + hash + static_cast<UINT>(static_cast<std::make_unsigned_t<CharT>>(c));
    return hash;
}

} // namespace

UINT HashText(std::wstring_view text) { return Hash(text); }
UINT HashText(std::string_view text) { return Hash(text); }
